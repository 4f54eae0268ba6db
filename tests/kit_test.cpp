/*
 * Drives the shared screen and keyboard helpers against a test console, then reads back
 * characters, colours, roles and the cursor. A test draws through con with the fixture's roles,
 * and scr() shows what landed on that same screen. The keys object feeds scripted keys, counts
 * beeps and holds the clock that pauses advance. Rows and columns count from 1, and the last
 * argument of at() is a width. The table tests that paint boxes or legends set a colour and clear
 * first, since cells left by the case before would hide a missing or stray one.
 */
#include "ui/kit.h"

#include <cstring>

#include "screen_fixture.h"
#include "store/limits.h"
#include "ui/highlight_menu.h"

namespace quendal::test {
namespace {

using KitTest = ScreenFixture;

// A string and not a char, so that it can share a conditional with " " and compare with what at()
// returns.
const std::string block(1, glyph::block);

TEST_F(KitTest, LogoScreenFrameKeepsColumn80InFrameBackground) {
    // A pair set by hand beforehand, so the last check shows that drawing leaves the current
    // colour at normal whatever it was on entry.
    scr().setColor(7, 0);
    drawLogoScreen(con, roles);
    // One corner, 77 rules and one corner make 79 characters, so the frame ends in column 79.
    // Column 80 holds a blank that still carries the frame's colours.
    EXPECT_EQ(at(1, 1, 79), char(201) + std::string(77, char(205)) + char(187));
    EXPECT_EQ(at(25, 1, 79), char(200) + std::string(77, char(205)) + char(188));
    for (int row = 1; row <= 25; ++row) {
        SCOPED_TRACE(row);
        // Rows 1 and 25 hold the corners checked above, so the side bars are looked for only on
        // rows 2 to 24.
        if (row > 1 && row < 25) {
            EXPECT_EQ(at(row, 1, 1), std::string(1, char(186)));
            EXPECT_EQ(at(row, 79, 1), std::string(1, char(186)));
        }
        EXPECT_EQ(at(row, 80, 1), " ");
        EXPECT_EQ(colorAt(row, 80), roles.frame);
        EXPECT_EQ(colorAt(row, 1), roles.frame);
    }
    EXPECT_EQ(colorAt(12, 40), roles.frame);
    EXPECT_EQ(scr().color(), roles.normal);
}

TEST_F(KitTest, LogoScreenBannerLettersBarsAndTails) {
    drawLogoScreen(con, roles);
    struct Letter {
        char name;
        int row, col;
    };
    // Each entry is the top left cell of a 5 by 5 letter. The next letter starts 8 rows lower and
    // 6 columns further right.
    for (Letter l : {Letter{'Q', 3, 11}, Letter{'D', 11, 17}, Letter{'L', 19, 23}}) {
        SCOPED_TRACE(l.name);
        const auto& shape = bannerLetter(l.name);
        for (int r = 0; r < 5; ++r) {
            for (int c = 0; c < 5; ++c) {
                const bool filled = shape[r][c] == '#';
                EXPECT_EQ(at(l.row + r, l.col + c, 1), filled ? block : " ");
                EXPECT_EQ(colorAt(l.row + r, l.col + c), filled ? roles.accent : roles.frame);
            }
            // The bar stands in the column just left of the letter, column 10 for Q, and takes
            // only its background from normal.
            EXPECT_EQ(at(l.row + r, l.col - 1, 1), std::string(1, char(179)));
            EXPECT_EQ(colorAt(l.row + r, l.col - 1), (ColorPair{15, roles.normal.bg}));
        }
        // The tail starts two columns right of the letter, in normal, inside the frame.
        const int tailCol = l.col + 6;
        const std::string row = scr().rowText(l.row + 4);
        // rowText counts from 0 while columns count from 1, hence the minus one. For Q the letter
        // fills columns 11 to 15 and the tail starts at 17, which is index 16.
        EXPECT_NE(row[tailCol - 1], ' ');
        EXPECT_EQ(colorAt(l.row + 4, tailCol), roles.normal);
        // It ends before column 50, where the menus stand over the logo screen.
        const std::size_t last = row.find_last_not_of(' ', 77);
        // The search for the last character starts at index 77, column 78, to leave out the
        // frame's own bar in column 79. Adding one turns the index found back into a column.
        EXPECT_LT(int(last) + 1, 50);
        // Past the tail the row must be back in frame colours, so the tail may not paint the rest
        // of its line.
        EXPECT_EQ(colorAt(l.row + 4, 78), roles.frame);
    }
}

TEST(BannerLetter, DMatchesTheDescribedGlyph) {
    const auto& d = bannerLetter('D');
    EXPECT_EQ(d[0], "#### ");
    EXPECT_EQ(d[1], "#   #");
    EXPECT_EQ(d[3], "#   #");
    EXPECT_EQ(d[4], "#### ");
}

// One box to draw and where its frame must end up. The top row is not listed because all the boxes
// start on row 11.
struct BoxCase {
    const char* name;
    void (*draw)(Console&, const ColorRoles&);
    int lastRow, left, right;
};

TEST_F(KitTest, PromptBoxesPaintBandsFromColumnOneToTheirRightEdge) {
    const BoxCase cases[] = {
        {"prompt", drawPromptBox, 13, 10, 70},
        {"wide prompt", drawWidePromptBox, 15, 1, 79},
        {"wide message", drawWideMessageBox, 13, 1, 79},
        {"small prompt", drawSmallPromptBox, 13, 22, 59},
    };
    // Two backgrounds that differ, 1 for the screen and 4 for the band, let the background alone
    // tell which cells the box painted.
    roles.normal = {15, 1};
    roles.frame = {15, 4};
    for (const BoxCase& box : cases) {
        SCOPED_TRACE(box.name);
        scr().setColor(roles.normal);
        scr().clear();
        box.draw(con, roles);
        // Callers go on from here: the cursor waits at the start of the row under the box and the
        // colour is normal again.
        EXPECT_EQ(scr().row(), box.lastRow + 1);
        EXPECT_EQ(scr().col(), 1);
        EXPECT_EQ(scr().color(), roles.normal);
        for (int row = 11; row <= box.lastRow; ++row) {
            // The band starts in column 1 even where the frame does not. The small prompt's frame
            // begins in column 22, yet columns 1 to 21 are painted too.
            for (int col = 1; col <= box.right; ++col) {
                EXPECT_EQ(colorAt(row, col).bg, 4) << row << "," << col;
            }
            // The band stops with the frame. For the wide boxes the next column is 80, which keeps
            // the screen's own background.
            if (box.right < 80) {
                EXPECT_EQ(colorAt(row, box.right + 1).bg, 1);
            }
        }
        EXPECT_EQ(colorAt(10, 1).bg, 1);
        EXPECT_EQ(colorAt(box.lastRow + 1, 1).bg, 1);
        // Both edges count, so columns 10 to 70 give 61 cells: two corners and 59 rules between
        // them.
        const int width = box.right - box.left + 1;
        EXPECT_EQ(at(11, box.left, width),
                  char(201) + std::string(width - 2, char(205)) + char(187));
        EXPECT_EQ(at(12, box.left, width), char(186) + std::string(width - 2, ' ') + char(186));
        EXPECT_EQ(at(box.lastRow, box.left, width),
                  char(200) + std::string(width - 2, char(205)) + char(188));
    }
    // A message written into the box is blue only where its characters are.
    scr().printAt(12, 10, "HI");
    // The box left the colour at normal, so the text brings background 1 with it. "HI" fills
    // columns 10 and 11, and column 12 is the first cell still in the band. The box on screen is
    // the small prompt, the last one drawn.
    EXPECT_EQ(colorAt(12, 10).bg, 1);
    EXPECT_EQ(colorAt(12, 12).bg, 4);
}

TEST_F(KitTest, EntryRulerAndClearRow) {
    // The ruler is drawn on the cursor's row, so the row has to be set first.
    scr().locate(12, 1);
    drawEntryRuler(con, maxTextLength);
    // Corner, 67 lines and corner take 69 columns, and the 70th must still be blank.
    EXPECT_EQ(at(12, 1, 70), char(218) + std::string(67, char(196)) + char(191) + " ");
    EXPECT_EQ(scr().row(), 13);
    EXPECT_EQ(scr().col(), 1);

    scr().printAt(5, 1, std::string(80, 'x'));
    scr().setColor(roles.accent);
    clearRow(con, 5);
    // Only columns 1 to 79 are blanked, in the current colour. The x in column 80 survives and the
    // cursor comes to rest on it.
    EXPECT_EQ(at(5, 1, 79), std::string(79, ' '));
    EXPECT_EQ(colorAt(5, 79), roles.accent);
    EXPECT_EQ(at(5, 80, 1), "x");
    EXPECT_EQ(scr().col(), 80);
}

TEST_F(KitTest, FlashCellsBlanksAfterThePauseAndAlarmBeepsFourTimes) {
    // Milliseconds since midnight on the keyboard's clock, so the length of the pauses can be
    // checked exactly.
    const int before = keys.now().secondsOfDay() * 1000 + keys.now().millisecond;
    scr().printAt(23, 1, std::string(79, 'z'));
    flashCells(con, 23, 1, 79, 0.18);
    EXPECT_EQ(at(23, 1, 80), std::string(80, ' '));
    alarmBeeps(con);
    EXPECT_EQ(keys.beeps(), 4);
    const int after = keys.now().secondsOfDay() * 1000 + keys.now().millisecond;
    // The flash takes 0.18 s, which is 180 ms. Four beeps have three gaps of 800 ms between them,
    // so the whole comes to 2580 ms, with no pause after the last beep.
    EXPECT_EQ(after - before, 180 + 3 * 800);
}

// Keys that are no answer beep and the wait goes on. Esc is such a key under beeps, but under
// cancels it ends the wait silently with no answer: in the last case the one beep belongs to F1.
TEST_F(KitTest, YesNoTakesEitherCaseAndBeepsOnOtherKeys) {
    struct Case {
        const char* script;
        YesNoEsc esc;
        std::optional<bool> answer;
        int beeps;
    };
    const Case cases[] = {
        {"y", YesNoEsc::beeps, true, 0},
        {"N", YesNoEsc::beeps, false, 0},
        {"x<Enter>Y", YesNoEsc::beeps, true, 2},
        {"<Esc>n", YesNoEsc::beeps, false, 1},
        {"<F1><Esc>", YesNoEsc::cancels, std::nullopt, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        // All cases share one keyboard, so the count must start from zero each time.
        keys.resetBeeps();
        keys.type(c.script);
        EXPECT_EQ(waitYesNo(con, c.esc), c.answer);
        EXPECT_EQ(keys.beeps(), c.beeps);
        EXPECT_TRUE(keys.scriptDone());
    }
}

TEST_F(KitTest, WaitForEnterEchoesAndIgnoresTheLine) {
    scr().printAt(14, 10, "[ENTER] for menu");
    keys.type("ab<BS>c<F2><Enter>x");
    waitForEnter(con);
    // The prompt's 16 characters fill columns 10 to 25, so the echo starts in column 26. Backspace
    // takes the b away again and F2 leaves no mark, which gives "ac".
    EXPECT_EQ(at(14, 26, 3), "ac ");
    EXPECT_FALSE(scr().cursorVisible());
    EXPECT_FALSE(keys.scriptDone());  // the key after Enter stays for the next screen
}

TEST_F(KitTest, KeyLegendPutsKeyNamesInAccent) {
    // The line leaves blanks where the names go, and each pair gives a name's starting column.
    // Columns 3 and 4 take F1 and column 16 takes Q, while the brackets stay in normal.
    drawKeyLegend(con, roles, 25, " [  ] Help    [ ] Quit", {{3, "F1"}, {16, "Q"}});
    EXPECT_EQ(at(25, 1, 22), " [F1] Help    [Q] Quit");
    EXPECT_EQ(colorAt(25, 2), roles.normal);
    EXPECT_EQ(colorAt(25, 3), roles.accent);
    EXPECT_EQ(colorAt(25, 4), roles.accent);
    EXPECT_EQ(colorAt(25, 5), roles.normal);
    EXPECT_EQ(colorAt(25, 16), roles.accent);
    EXPECT_EQ(scr().color(), roles.normal);
}

// The key names are found from the brackets in the text itself. A bracket that is never closed and
// an empty pair accent nothing.
TEST_F(KitTest, BracketedLegendAccentsOnlyTheKeyNames) {
    const struct {
        const char* line;
        const char* accented;  // 'a' where the cell is in accent
    } cases[] = {
        {"[O] Overwrite   [ESC] for menu", " a               aaa          "},
        {"[ENTER] to continue", " aaaaa             "},
        {"no keys [ ", "          "},
        {"[] empty", "        "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // Clearing in frame colours makes the cell left of the legend, column 4, show whether
        // anything was painted before its start.
        scr().setColor(roles.frame);
        scr().clear();
        drawBracketedLegend(con, roles, 14, 5, c.line);
        EXPECT_EQ(at(14, 5, int(std::strlen(c.line))), c.line);
        for (int i = 0; c.line[i]; ++i)
            EXPECT_EQ(colorAt(14, 5 + i), c.accented[i] == 'a' ? roles.accent : roles.normal) << i;
        EXPECT_EQ(colorAt(14, 4), roles.frame);
        EXPECT_EQ(scr().color(), roles.normal);
    }
}

// The samples' scheme gives accent and normal one pair; the cells still say
// which role wrote them, for a terminal that shows roles, not colours.
TEST_F(KitTest, CellsKeepTheRoleTheyWereWrittenIn) {
    // Three of the four roles share the pair 15 on 1, so a role worked out from the colours alone
    // could not pass.
    roles = ColorRoles{{15, 1}, {15, 1}, {15, 4}, {15, 1}};
    scr().setColor(roles.normal);
    scr().clear();
    drawKeyLegend(con, roles, 25, " [  ] Help", {{3, "F1"}});
    drawBracketedLegend(con, roles, 14, 1, "[ESC] for menu");
    writeIn(con, roles, roles.accent, 1, 1, "A");
    writeIn(con, roles, roles.highlight, 1, 2, "H");
    drawWideMessageBox(con, roles);
    // The menu's first item is on row 4 at column 52 and starts highlighted. The second, on row 5,
    // is in accent.
    HighlightMenu menu{52, 4, {"ONE", "TWO"}, std::nullopt};
    menu.draw(con, roles);
    const struct {
        int row, col;
        Role role;
    } cells[] = {
        {25, 2, Role::normal},   {25, 3, Role::accent}, {14, 1, Role::normal},
        {14, 2, Role::accent},   {14, 6, Role::normal}, {1, 1, Role::accent},
        {1, 2, Role::highlight}, {11, 1, Role::frame},  {4, 52, Role::highlight},
        {5, 52, Role::accent},   {20, 1, Role::normal},
    };
    for (const auto& c : cells)
        EXPECT_EQ(int(scr().cell(c.row, c.col).role), int(c.role)) << c.row << "," << c.col;
    scr().setColor(15, 1);  // colours of no named role
    // The numbers equal normal's pair, yet a colour set as plain numbers and not through the roles
    // marks its cells with no role.
    scr().printAt(2, 1, "x");
    EXPECT_EQ(scr().cell(2, 1).role, Role::none);
}

TEST_F(KitTest, EndProgramLeavesAScreenClearedInThePair) {
    scr().printAt(3, 3, "left over");
    endProgram(con, greyOnBlack);
    // The top, the bottom and the row that had text are read in full, and column 80 shows that the
    // colour reaches the edge.
    for (int row : {1, 3, 25}) {
        EXPECT_EQ(scr().rowText(row), std::string(80, ' '));
        EXPECT_EQ(colorAt(row, 80), greyOnBlack);
    }
}

// A room equal to the length keeps the whole text, and a room of 4 keeps the first four
// characters. Zero or negative room gives an empty text, so callers may pass the result of a
// subtraction unchecked.
TEST(FitText, CutsToTheRoomAndKeepsShorterTexts) {
    const struct {
        std::string text;
        int room;
        std::string shown;
    } cases[] = {
        {"SHOP LOG", 60, "SHOP LOG"}, {"SHOP LOG", 8, "SHOP LOG"}, {"SHOP LOG", 4, "SHOP"},
        {"SHOP LOG", 0, ""},          {"SHOP LOG", -3, ""},        {"", 5, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fitText(c.text, c.room), c.shown) << c.text << " in " << c.room;
}

TEST(KitConstants, RulesAndLineFeeds) {
    // The long rules are 79 wide and so leave column 80 free.
    EXPECT_EQ(doubleRule, std::string(79, char(205)));
    EXPECT_EQ(dashRule, std::string(79, '-'));
    EXPECT_EQ(equalsRule, std::string(79, '='));
    EXPECT_EQ(shortDashRule, "--------");
    EXPECT_EQ(tenLineFeeds, std::string(10, '\n'));
}

}  // namespace
}  // namespace quendal::test
