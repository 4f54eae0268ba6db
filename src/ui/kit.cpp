/*
 * Drawing pieces and simple key waits shared by the screens: boxes, rulers, key legends, the logo,
 * row clearing and yes/no or Enter prompts. They all work on the console's one screen, whose
 * cursor and current colour carry over from call to call. Helpers that take the colour roles set
 * their own colours and leave the normal one behind; the plain rulers, single boxes and row
 * clearing draw in whatever colour is set, so the caller chooses it first.
 */
#include "ui/kit.h"

#include <algorithm>

namespace quendal {

// At 79 characters, a rule printed from column 1 stops short of column 80, so the cursor stays on
// its row.
const std::string doubleRule(79, glyph::dHoriz);
const std::string dashRule(79, '-');
const std::string equalsRule(79, '=');
const std::string shortDashRule(8, '-');
const std::string tenLineFeeds(10, '\n');

namespace {

// Bounds both loops over a letter's shape, so each shape needs five rows of five characters.
constexpr int bannerSize = 5;

// A box drawn down from the cursor's row: each row starts at column 1, so the
// blanks that reach the left edge are painted in the frame background too.
void drawBoxRows(Console& con, const ColorRoles& roles, int left, int right, int innerRows) {
    Screen& s = con.screen();
    // Only the string's length is used. The newlines also bring the cursor to column 1, where the
    // padding of the first row has to start.
    for (std::size_t i = 0; i < tenLineFeeds.size(); ++i) s.newline();
    s.setColor(roles.frame);
    // For left 10 and right 70 this gives 9 blanks, and inner is 59: 9 + 1 + 59 + 1 = 70
    // characters, so the right border lands in column 70.
    const std::string pad(left - 1, ' ');
    const int inner = right - left - 1;
    auto row = [&](char l, char fill, char r) {
        s.print(pad + l + std::string(inner, fill) + r);
        if (s.col() != 1) s.newline();
    };
    row(glyph::dTopLeft, glyph::dHoriz, glyph::dTopRight);
    for (int i = 0; i < innerRows; ++i) row(glyph::dVert, ' ', glyph::dVert);
    row(glyph::dBottomLeft, glyph::dHoriz, glyph::dBottomRight);
    s.setColor(roles.normal);
}

}  // namespace

// Any letter but Q and D gets the shape of L. The shapes are static, so the returned reference
// stays valid.
const std::array<std::string_view, 5>& bannerLetter(char letter) {
    static const std::array<std::string_view, 5> q = {" ### ", "#   #", "#   #", "#  ##", " ####"};
    static const std::array<std::string_view, 5> d = {"#### ", "#   #", "#   #", "#   #", "#### "};
    static const std::array<std::string_view, 5> l = {"#    ", "#    ", "#    ", "#    ", "#####"};
    switch (letter) {
        case 'Q':
            return q;
        case 'D':
            return d;
        default:
            return l;
    }
}

// Only the '#' cells are drawn, so what lies under the gaps stays. The upright line goes in column
// col - 1, which means col must be at least 2.
void drawBannerLetter(Console& con, const ColorRoles& roles, char letter, int row, int col) {
    Screen& s = con.screen();
    const auto& shape = bannerLetter(letter);
    s.setColor(roles.accent);
    for (int r = 0; r < bannerSize; ++r)
        for (int c = 0; c < bannerSize; ++c)
            if (shape[r][c] == '#') {
                s.locate(row + r, col + c);
                s.putChar(std::uint8_t(glyph::block));
            }
    s.setColor(15, roles.normal.bg);
    for (int r = 0; r < bannerSize; ++r) {
        s.locate(row + r, col - 1);
        s.putChar(std::uint8_t(glyph::sVert));
    }
    s.setColor(roles.normal);
}

void drawLogoScreen(Console& con, const ColorRoles& roles) {
    Screen& s = con.screen();
    s.clear();
    s.setColor(roles.frame);
    s.clear();
    // With its two corners the border is 79 wide; one reaching column 80 in row 25 would push the
    // cursor past the last row.
    const std::string across(77, glyph::dHoriz);
    s.printAt(1, 1, glyph::dTopLeft + across + glyph::dTopRight);
    for (int r = 2; r <= 24; ++r) {
        s.locate(r, 1);
        s.putChar(std::uint8_t(glyph::dVert));
        s.locate(r, 79);
        s.putChar(std::uint8_t(glyph::dVert));
    }
    s.printAt(25, 1, glyph::dBottomLeft + across + glyph::dBottomRight);

    // Each letter is the initial of the words printed beside its foot: Q fills rows 3 to 7 and
    // columns 11 to 15, and its text starts at row 7, column 17. Moving a letter means moving its
    // text as well.
    drawBannerLetter(con, roles, 'Q', 3, 11);
    drawBannerLetter(con, roles, 'D', 11, 17);
    drawBannerLetter(con, roles, 'L', 19, 23);

    s.setColor(roles.normal);
    s.printAt(7, 17, "uick record keeping");
    s.printAt(15, 23, "ue dates flagged by month");
    s.printAt(23, 29, "ogs of work by site");
}

// The cursor ends below the box, not in it, so the caller has to place it before writing inside.
void drawPromptBox(Console& con, const ColorRoles& roles) {
    drawBoxRows(con, roles, 10, 70, 1);
}
void drawWidePromptBox(Console& con, const ColorRoles& roles) {
    drawBoxRows(con, roles, 1, 79, 3);
}
void drawWideMessageBox(Console& con, const ColorRoles& roles) {
    drawBoxRows(con, roles, 1, 79, 1);
}
void drawSmallPromptBox(Console& con, const ColorRoles& roles) {
    drawBoxRows(con, roles, 22, 59, 1);
}

// The width counts both corners and must be at least 2: a width of 20 gives 18 dashes between
// them.
void drawEntryRuler(Console& con, int width) {
    Screen& s = con.screen();
    s.print(glyph::sTopLeft + std::string(width - 2, glyph::sHoriz) + glyph::sTopRight);
    // A ruler ending in column 80 has already moved the cursor on.
    if (s.col() != 1) s.newline();
}

// All four edges are inclusive, and the inside is left as it was.
void drawSingleBox(Screen& s, int top, int left, int bottom, int right) {
    const std::string across(right - left - 1, glyph::sHoriz);
    s.printAt(top, left, glyph::sTopLeft + across + glyph::sTopRight);
    for (int row = top + 1; row < bottom; ++row) {
        s.printAt(row, left, std::string(1, glyph::sVert));
        s.printAt(row, right, std::string(1, glyph::sVert));
    }
    s.printAt(bottom, left, glyph::sBottomLeft + across + glyph::sBottomRight);
}

// Leaves the pair set as the current colour.
void clearScreenIn(Console& con, ColorPair pair) {
    Screen& s = con.screen();
    s.clear();
    s.setColor(pair);
    s.clear();
}

// A negative room counts as 0 and gives an empty string; cast directly, it would become a huge
// length and let the whole text through.
std::string fitText(std::string_view text, int room) {
    return std::string(text.substr(0, std::size_t(std::max(room, 0))));
}

void clearRow(Console& con, int row) {
    con.screen().printAt(row, 1, std::string(79, ' '));
}

void clearRows(Console& con, int first, int last) {
    for (int row = first; row <= last; ++row) clearRow(con, row);
}

// The cells end up blank; what stood there before is not put back.
void flashCells(Console& con, int row, int col, int count, double seconds) {
    Screen& s = con.screen();
    s.printAt(row, col, std::string(count, glyph::block));
    con.sleep(seconds);
    s.printAt(row, col, std::string(count, ' '));
}

// Four beeps with three pauses between them, so the call takes about 2.4 seconds.
void alarmBeeps(Console& con) {
    for (int i = 0; i < 4; ++i) {
        if (i > 0) con.sleep(0.8);
        con.beep();
    }
}

void writeIn(Console& con, const ColorRoles& roles, Paint paint, int row, int col,
             std::string_view text) {
    Screen& s = con.screen();
    s.setColor(paint);
    s.printAt(row, col, text);
    s.setColor(roles.normal);
}

// The line is printed whole, then the key names are written over it in the accent colour. A name's
// col is a screen column, not an offset into the line, so it must change along with col.
void drawKeyLegendAt(Console& con, const ColorRoles& roles, int row, int col, std::string_view line,
                     std::initializer_list<LegendKey> names) {
    Screen& s = con.screen();
    s.setColor(roles.normal);
    s.printAt(row, col, line);
    s.setColor(roles.accent);
    for (const LegendKey& key : names)
        for (std::size_t i = 0; i < key.name.size(); ++i) {
            s.locate(row, key.col + int(i));
            s.putChar(std::uint8_t(key.name[i]));
        }
    s.setColor(roles.normal);
}

void drawKeyLegend(Console& con, const ColorRoles& roles, int row, std::string_view line,
                   std::initializer_list<LegendKey> names) {
    drawKeyLegendAt(con, roles, row, 1, line, names);
}

void drawBracketedLegend(Console& con, const ColorRoles& roles, int row, int col,
                         std::string_view line) {
    Screen& s = con.screen();
    s.setColor(roles.normal);
    s.printAt(row, col, line);
    s.setColor(roles.accent);
    for (std::size_t open = line.find('['); open != std::string_view::npos;) {
        const std::size_t close = line.find(']', open + 1);
        if (close == std::string_view::npos) break;
        // The text after the bracket is rewritten in place: for "[F1]" at column 5, open is 0 and
        // the name starts in column 6. The brackets keep the normal colour.
        s.locate(row, col + int(open) + 1);
        for (std::size_t i = open + 1; i < close; ++i) s.putChar(std::uint8_t(line[i]));
        open = line.find('[', close + 1);
    }
    s.setColor(roles.normal);
}

// Returns nullopt only when Esc is allowed to cancel; otherwise Esc beeps like any other wrong key
// and the wait goes on.
std::optional<bool> waitYesNo(Console& con, YesNoEsc esc) {
    for (;;) {
        const Key k = con.waitKey();
        if (k.letter('Y')) return true;
        if (k.letter('N')) return false;
        if (esc == YesNoEsc::cancels && k.is(keys::esc)) return std::nullopt;
        con.beep();
    }
}

// What is typed is only echoed, never returned. Keys past lastCol are dropped without a beep, and
// Enter alone ends the wait.
void waitForEnter(Console& con, int lastCol) {
    Screen& s = con.screen();
    const int startRow = s.row(), startCol = s.col();
    s.showCursor(true);
    for (;;) {
        const Key k = con.waitKey();
        if (k.is(keys::enter)) break;
        if (k.is(keys::backspace)) {
            // Stops at the starting column, so backspace cannot eat into the message before it.
            if (s.row() == startRow && s.col() > startCol) {
                s.locate(startRow, s.col() - 1);
                s.putChar(' ');
                s.locate(startRow, s.col() - 1);
            }
            continue;
        }
        // The echo stays on the message's row, so the screen never moves up.
        if (!k.extended() && k.code >= 32 && s.row() == startRow &&
            s.col() <= std::min(lastCol, screenCols - 1))
            s.putChar(k.code);
    }
    s.showCursor(false);
}

// Only leaves a cleared screen with the cursor hidden; the process goes on, and stopping it is up
// to the caller.
void endProgram(Console& con, ColorPair pair) {
    clearScreenIn(con, pair);
    con.screen().showCursor(false);
    con.sleep(0);
}

}  // namespace quendal
