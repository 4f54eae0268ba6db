#include "ui/edit_line.h"

#include <algorithm>
#include <utility>

namespace quendal {

namespace {

constexpr int defaultStopColumn = 79;

struct Entry {
    Screen& s;
    int startCol;
    std::string text;
    // Where the last key's echo began and how long it was; 0 once taken back.
    int keyRow = 0, keyCol = 0;
    std::size_t keyLength = 0;

    void eraseOne() {
        if (s.col() <= startCol) return;
        const int row = s.row(), col = s.col() - 1;
        s.locate(row, col);
        s.putChar(' ');
        s.locate(row, col);
        if (!text.empty()) text.pop_back();
    }

    // The key that reached the stop column is taken back whole: a two-character
    // extended key never leaves half of itself, or itself, past the limit.
    bool atLimit(int stopColumn) const {
        if (s.col() == stopColumn) return true;
        return keyLength > 0 && keyCol < stopColumn && (s.row() > keyRow || s.col() > stopColumn);
    }

    void takeBackAtLimit() {
        if (keyLength == 0) {
            const int row = s.row(), col = std::max(1, s.col() - 1);
            s.locate(row, col);
            s.putChar(' ');
            s.locate(row, col);
            if (!text.empty()) text.pop_back();
            return;
        }
        s.locate(keyRow, keyCol);
        for (std::size_t i = 0; i < keyLength; ++i) s.putChar(' ');
        s.locate(keyRow, keyCol);
        text.resize(text.size() >= keyLength ? text.size() - keyLength : 0);
        keyLength = 0;
    }

    void append(const Key& key) {
        std::string typed;
        if (key.extended()) {
            typed.push_back('\0');
            typed.push_back(char(key.scan));
        } else {
            typed.push_back(char(upperCaseChar(key.code)));
        }
        keyRow = s.row();
        keyCol = s.col();
        keyLength = typed.size();
        for (char c : typed) s.putChar(std::uint8_t(c));
        text += typed;
    }
};

// The entry's keys up to Enter, F1 or Esc.
std::optional<std::string> runEntry(Console& con, Entry& entry, int stopColumn) {
    Screen& s = entry.s;
    for (;;) {
        // A character that reached the stop column is shown for a moment, then
        // taken back with a beep; a key typed ahead of that goes with it. Only
        // F1 still ends the entry, and Tab is passed over, as at any read.
        if (entry.atLimit(stopColumn)) {
            std::optional<Key> typedAhead;
            do {
                typedAhead = con.poll(0);
            } while (typedAhead && typedAhead->is(keys::tab));
            if (typedAhead && typedAhead->isExt(scan::f1)) {
                s.showCursor(false);
                return f1Code;
            }
            con.beep();
            entry.takeBackAtLimit();
        }
        const Key key = con.waitKey();
        if (key.isExt(scan::f1)) {
            s.showCursor(false);
            return f1Code;
        }
        if (key.is(keys::tab)) continue;
        entry.keyLength = 0;
        if (key.is(keys::esc)) {
            s.showCursor(false);
            return std::nullopt;
        }
        if (key.is(keys::backspace) || key.isExt(scan::left)) {
            entry.eraseOne();
        } else if (key.isExt(scan::up) || key.isExt(scan::right) || key.isExt(scan::down)) {
            // ignored
        } else if (key.is(keys::enter)) {
            s.newline();
            s.showCursor(false);
            return upperCase(entry.text);
        } else {
            entry.append(key);
        }
    }
}

}  // namespace

std::optional<std::string> editLine(Console& con, int& stopColumn, const KeepTyped& keep) {
    if (stopColumn == 0) stopColumn = defaultStopColumn;
    Screen& s = con.screen();
    Entry entry{s, s.col(), {}};
    s.showCursor(true);
    try {
        return runEntry(con, entry, stopColumn);
    } catch (const InputClosed&) {
        // A character shown at the stop column was never part of the entry.
        if (entry.atLimit(stopColumn)) entry.takeBackAtLimit();
        if (keep && !entry.text.empty()) keep(upperCase(entry.text));
        throw;
    }
}

std::optional<std::string> editNumberLine(Console& con, int& stopColumn, const KeepTyped& keep) {
    Screen& s = con.screen();
    const int row = s.row(), col = s.col();
    for (;;) {
        auto typed = editLine(con, stopColumn, keep);
        if (!typed || *typed != f1Code) return typed;
        con.beep();
        // What was typed lay between the start and the stop column.
        s.locate(row, col);
        for (int c = col; c < stopColumn && c <= screenCols; ++c) s.putChar(' ');
        s.locate(row, col);
    }
}

}  // namespace quendal
