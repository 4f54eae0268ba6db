/*
 * Compares the screen model with shown_, a copy of what the terminal was last sent, and produces
 * the bytes for the difference. update walks the cells and passes each one to be written to
 * writeCell, where moveTo, setStyle and setLineDrawing add bytes only if the tracked cursor, style
 * or character set differs from what the cell needs. That tracking holds only while every returned
 * string reaches the terminal in order and nothing else writes there; after anything else,
 * invalidate must come before the next update. The roles affect the output only on a terminal
 * without colours.
 */
#include "ui/console/frame_writer.h"

#include <cstdio>

#include "ui/console/cp437.h"

namespace quendal {

namespace {

// PC colour n is terminal colour pcToTerminal[n & 7], plus 8 when bright: the
// PC counts blue as 1 and red as 4, terminals the other way round.
constexpr int pcToTerminal[8] = {0, 4, 2, 6, 1, 5, 3, 7};

std::string format(const char* f, int a, int b = 0) {
    char buf[32];
    std::snprintf(buf, sizeof buf, f, a, b);
    return buf;
}

}  // namespace

std::array<std::string, 256> utf8Glyphs() {
    std::array<std::string, 256> g;
    // The counter is an int because a std::uint8_t would wrap from 255 to 0 and never end the
    // loop.
    for (int code = 0; code < 256; ++code)
        appendUtf8(g[std::size_t(code)], cp437ToUnicode(std::uint8_t(code)));
    return g;
}

TerminalCodes xtermCodes() {
    TerminalCodes t;
    // Rows and columns count from 0 here and from 1 in the sequence, so (0, 0) gives ESC[1;1H.
    t.moveTo = [](int r, int c) { return format("\x1b[%d;%dH", r + 1, c + 1); };
    t.toColumn = [](int c) { return format("\x1b[%dG", c + 1); };
    t.right = [](int n) { return format("\x1b[%dC", n); };
    for (int n = 0; n < 16; ++n)
        t.setFg[std::size_t(n)] = n < 8 ? format("\x1b[3%dm", n) : format("\x1b[9%dm", n - 8);
    for (int n = 0; n < 8; ++n) t.setBg[std::size_t(n)] = format("\x1b[4%dm", n);
    t.reset = "\x1b(B\x1b[m";
    t.resetEndsLineDrawing = true;
    t.bold = "\x1b[1m";
    t.reverse = "\x1b[7m";
    t.underline = "\x1b[4m";
    t.clear = "\x1b[H\x1b[2J";
    t.showCursor = "\x1b[?12l\x1b[?25h";
    t.hideCursor = "\x1b[?25l";
    t.glyph = utf8Glyphs();
    t.lineDrawingOn = "\x1b(0";
    t.lineDrawingOff = "\x1b(B";
    return t;
}

// Only records the size; the tracked cursor and shown_ stay as they were, so a real resize needs
// invalidate as well.
void FrameWriter::setTerminalSize(int rows, int cols) {
    termRows_ = rows;
    termCols_ = cols;
}

void FrameWriter::setRoles(const AttributeRoles& roles) {
    // As the model holds them: a background 8-15 shows as n - 8.
    AttributeRoles r = roles;
    // styleOf masks a cell's colours the same way, so without this a configured background of 12
    // would never match a cell's 4.
    for (ColorPair* p : {&r.normal, &r.highlight, &r.accent}) *p = ColorPair{p->fg & 15, p->bg & 7};
    if (r == roles_) return;
    roles_ = r;
    if (!codes_.colors) shownValid_ = false;  // cells keep their colours, not their looks
}

void FrameWriter::invalidate() {
    shownValid_ = false;
    styleKnown_ = false;
    lineDrawing_ = -1;
    row_ = col_ = -1;
    cursorVisible_ = -1;
}

FrameWriter::Style FrameWriter::styleOf(const Cell& c) const {
    Style s;
    const int fg = c.fg & 15, bg = c.bg & 7;
    const bool bright = fg >= 8;
    if (codes_.colors) {
        // PC colour 12 is 4 plus bright: terminal colour 1 + 8 = 9, or 1 with bold where colours
        // 8-15 are lacking.
        s.fg = pcToTerminal[fg & 7] + (bright && codes_.brightColors ? 8 : 0);
        s.bg = pcToTerminal[bg];
        s.bold = bright && !codes_.brightColors;
    } else if (c.role != Role::none) {
        // The role the cell was written in, whatever its colours.
        if (c.role == Role::highlight)
            s.reverse = true;
        else if (c.role == Role::accent)
            (codes_.bold.empty() ? s.underline : s.bold) = true;
    } else {
        const ColorPair pair{fg, bg};
        if (pair == roles_.normal) return s;
        if (pair == roles_.highlight)
            s.reverse = true;
        else if (pair == roles_.accent)
            (codes_.bold.empty() ? s.underline : s.bold) = true;
    }
    return s;
}

bool FrameWriter::looksSame(const Cell& a, const Cell& b) const {
    // Colours show the cells, so a role alone changes nothing on screen.
    if (codes_.colors) return a.ch == b.ch && a.fg == b.fg && a.bg == b.bg;
    // Both looks come from the present roles, even that of the cell already shown, so a change of
    // roles is invisible here; setRoles clears shownValid_ for that reason.
    return a.ch == b.ch && styleOf(a) == styleOf(b);
}

std::string FrameWriter::moveBytes(int row, int col) const {
    if (row == row_ && col == col_) return {};
    std::string best = codes_.moveTo(row, col);
    if (row == row_ && col_ >= 0) {
        auto consider = [&](std::string s) {
            if (!s.empty() && s.size() < best.size()) best = std::move(s);
        };
        // With the xterm codes, going from column 10 to 14 on row 5 takes 7 bytes by moveTo, 5 by
        // toColumn and 4 by right, so right wins.
        if (col == 0) consider("\r");
        if (codes_.toColumn) consider(codes_.toColumn(col));
        if (codes_.right && col > col_) consider(codes_.right(col - col_));
    }
    return best;
}

void FrameWriter::moveTo(std::string& out, int row, int col) {
    out += moveBytes(row, col);
    row_ = row;
    col_ = col;
}

void FrameWriter::setStyle(std::string& out, Style s) {
    if (styleKnown_ && s == style_) return;
    // The reset drops the colours too, so style_ falls back to no colours and the lines below send
    // again whatever s needs, even a colour that was already in force.
    if (!styleKnown_ || (style_.bold && !s.bold) || (style_.reverse && !s.reverse) ||
        (style_.underline && !s.underline)) {
        out += codes_.reset;  // the one way to turn an attribute off
        style_ = Style{};
        styleKnown_ = true;
        if (codes_.resetEndsLineDrawing) lineDrawing_ = 0;
    }
    if (s.bold && !style_.bold) out += codes_.bold;
    if (s.reverse && !style_.reverse) out += codes_.reverse;
    if (s.underline && !style_.underline) out += codes_.underline;
    if (s.fg >= 0 && s.fg != style_.fg) out += codes_.setFg[std::size_t(s.fg)];
    if (s.bg >= 0 && s.bg != style_.bg) out += codes_.setBg[std::size_t(s.bg)];
    style_ = s;
}

void FrameWriter::setLineDrawing(std::string& out, bool on) {
    if (lineDrawing_ == int(on)) return;
    out += on ? codes_.lineDrawingOn : codes_.lineDrawingOff;
    lineDrawing_ = on;
}

// The style comes before the character set because a reset sent by setStyle may also end line
// drawing, which setLineDrawing must then turn on again.
void FrameWriter::writeCell(std::string& out, int row, int col, const Cell& c) {
    moveTo(out, row, col);
    setStyle(out, styleOf(c));
    setLineDrawing(out, codes_.lineDrawing[c.ch]);
    out += codes_.glyph[c.ch];
    col_ = col + 1;
    if (col_ >= termCols_)
        row_ = col_ = -1;  // at the margin: where the cursor is depends on the terminal
}

std::string FrameWriter::update(const Screen& screen) {
    std::string out;
    const bool visible = screen.cursorVisible();
    if (!visible && cursorVisible_ != 0) {
        out += codes_.hideCursor;
        cursorVisible_ = 0;
    }
    // The reset precedes the clear because many terminals, xterm among them, fill cleared cells
    // with the current background.
    if (!shownValid_) {
        setStyle(out, Style{});  // unknown, so this resets
        out += codes_.clear;
        row_ = col_ = 0;
    }
    for (int r = 0; r < screenRows; ++r) {
        for (int c = 0; c < screenCols; ++c) {
            const Cell& cell = screen.cell(r + 1, c + 1);
            if (shownValid_ && looksSame(cell, shown_[r][c])) continue;
            // Recorded even if the next line leaves the cell out, so an unwritable corner is not
            // tried again at each update.
            shown_[r][c] = cell;
            if (r == termRows_ - 1 && c == termCols_ - 1 && !codes_.lastCellSafe) continue;
            // A few unchanged cells in the style in force cost less to write
            // again than a move over them.
            if (row_ == r && col_ >= 0 && col_ < c && c - col_ <= 8) {
                // With the xterm codes, a gap of two ASCII cells costs 2 bytes to rewrite against
                // 4 for the move; two box characters take 6 in UTF-8, so there the move is kept.
                std::string fill;
                bool same = true;
                for (int k = col_; k < c && same; ++k) {
                    const Cell& between = shown_[r][k];
                    same = styleKnown_ && styleOf(between) == style_ &&
                           int(codes_.lineDrawing[between.ch]) == lineDrawing_;
                    fill += codes_.glyph[between.ch];
                }
                if (same && fill.size() < moveBytes(r, c).size()) {
                    out += fill;
                    col_ = c;
                }
            }
            writeCell(out, r, c, cell);
        }
    }
    shownValid_ = true;
    setLineDrawing(out, false);
    if (visible) {
        moveTo(out, screen.row() - 1, screen.col() - 1);
        if (cursorVisible_ != 1) {
            out += codes_.showCursor;
            cursorVisible_ = 1;
        }
    }
    return out;
}

// Unknown state fails each test, so its codes are sent to be sure. invalidate has to come last, as
// it wipes the state these tests read.
std::string FrameWriter::finish() {
    std::string out;
    if (lineDrawing_ != 0) out += codes_.lineDrawingOff;
    if (!styleKnown_ || !(style_ == Style{})) out += codes_.reset;
    if (cursorVisible_ != 1) out += codes_.showCursor;
    invalidate();
    return out;
}

}  // namespace quendal
