/*
 * Shows a column of items with one highlighted row and turns keys into bar moves until there is
 * something for the caller to act on. Drawing comes first: it paints the rows, puts the bar on the
 * first one and starts the idle count, after which the key loop repaints just the two rows a move
 * touches. The bar's row and the idle state outlive a return from the loop, so the caller can
 * handle a key and go on waiting where it was.
 */
#include "ui/highlight_menu.h"

#include <algorithm>

#include "ui/kit.h"

namespace quendal {

namespace {
constexpr int secondsPerDay = 24 * 60 * 60;
}

HighlightMenu::HighlightMenu(int column, int firstRow, std::vector<std::string> items,
                             std::optional<int> idleSeconds)
    : column_(column),
      firstRow_(firstRow),
      lastRow_(firstRow + int(items.size()) - 1),
      items_(std::move(items)),
      idleSeconds_(idleSeconds),
      bar_(firstRow) {}

// The row must lie from firstRow_ to lastRow_, as it indexes items_ unchecked.
void HighlightMenu::writeRow(Console& con, Paint paint, int row) {
    Screen& s = con.screen();
    s.setColor(paint);
    // An item from a file (a department name) never reaches column 80,
    // which would move it onto the next row.
    s.printAt(row, column_, fitText(items_[row - firstRow_], screenCols - column_));
}

void HighlightMenu::draw(Console& con, const ColorRoles& roles) {
    for (int row = firstRow_; row <= lastRow_; ++row)
        writeRow(con, row == firstRow_ ? roles.highlight : roles.accent, row);
    con.screen().setColor(roles.normal);
    bar_ = firstRow_;
    con.screen().showCursor(false);
    con.screen().locate(bar_, column_);
    restartIdle(con);
}

void HighlightMenu::restartIdle(Console& con) {
    idleRef_ = con.now().secondsOfDay();
    idleFired_ = false;
}

// The old row is repainted before the new one, so in a menu of one item, where both are the same,
// the highlight wins.
void HighlightMenu::moveBar(Console& con, const ColorRoles& roles, int to) {
    writeRow(con, roles.accent, bar_);
    writeRow(con, roles.highlight, to);
    con.screen().setColor(roles.normal);
    bar_ = to;
}

int HighlightMenu::pollTimeout(Console& con, bool ticking) const {
    int timeout = ticking ? con.msToNextSecond() : -1;
    // The mark is a whole second of the day; one at or past midnight never
    // comes, and neither does one already passed after the clock went round.
    if (idleSeconds_ && !idleFired_ && idleMark() < secondsPerDay) {
        const LocalTime t = con.now();
        const int now = t.secondsOfDay();
        if (now >= idleRef_) {
            // With the mark at second 130 and the time 128.250, the wait is 2 * 1000 - 250 = 1750
            // ms; a mark already reached gives 0.
            const int toMark = std::max(0, (idleMark() - now) * 1000 - t.millisecond);
            timeout = timeout < 0 ? toMark : std::min(timeout, toMark);
        }
    }
    return timeout;
}

HighlightMenu::Result HighlightMenu::run(Console& con, const ColorRoles& roles,
                                         const std::function<void()>& onIdleTick) {
    Screen& s = con.screen();
    for (;;) {
        s.showCursor(false);
        s.locate(bar_, column_);
        const auto key = con.poll(pollTimeout(con, bool(onIdleTick)));
        if (!key) {
            if (onIdleTick) onIdleTick();
            if (idleSeconds_ && !idleFired_ && idleMark() < secondsPerDay &&
                con.now().secondsOfDay() >= idleMark()) {
                // Keeps the next run() from reporting the same idle spell again; a key or a redraw
                // clears it.
                idleFired_ = true;
                return Result{Event::idle, Key{}, bar_};
            }
            continue;
        }
        restartIdle(con);
        if (key->isExt(scan::up) || key->is('8')) {
            moveBar(con, roles, bar_ == firstRow_ ? lastRow_ : bar_ - 1);
        } else if (key->isExt(scan::down) || key->is('2')) {
            moveBar(con, roles, bar_ == lastRow_ ? firstRow_ : bar_ + 1);
        } else if (key->is(keys::enter)) {
            s.setColor(roles.normal);
            return Result{Event::enter, *key, bar_};
        } else {
            return Result{Event::key, *key, bar_};
        }
    }
}

}  // namespace quendal
