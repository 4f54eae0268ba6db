/*
 * Drives the date/subtitle screen and the title screen with scripted keys, then checks the cells
 * they paint, the stored line, the beeps and the next screen. Harness::run gives nullopt when the
 * keys run out while a screen still waits, so a short script freezes a question or an entry box
 * for inspection. Table tests share one Harness across their cases, so each case first sets the
 * state it depends on.
 */
#include "app/header_lines.h"

#include "harness.h"
#include "ui/kit.h"

namespace quendal::test {
namespace {

// GoogleTest builds a new fixture for each test, so stored lines and beep counts never pass from
// one test to the next.
struct HeaderLinesTest : ::testing::Test {
    Harness h;
    const ColorRoles& roles() { return h.app.config.colors; }
};

using Screens = ScreenId (*)(App&);

TEST_F(HeaderLinesTest, DateQuestionWithoutADateLine) {
    EXPECT_EQ(h.run(runDateSubtitle, ""), std::nullopt);
    EXPECT_EQ(h.at(12, 17, 46), "Do you want a date or subtitle printed ? (Y/N)");
    // The question starts at column 17 and "(Y/N)" is its last five characters: the brackets fall
    // on 58 and 62, the letters on 59 and 61. Only the letters are checked for accent.
    EXPECT_EQ(h.colorAt(12, 58), roles().normal);
    EXPECT_EQ(h.colorAt(12, 59), roles().accent);
    EXPECT_EQ(h.colorAt(12, 61), roles().accent);
    EXPECT_EQ(h.colorAt(12, 62), roles().normal);
    EXPECT_EQ(h.at(11, 10, 1), std::string(1, glyph::dTopLeft));
    EXPECT_EQ(h.at(13, 70, 1), std::string(1, glyph::dBottomRight));
}

TEST_F(HeaderLinesTest, DateConfirmationShowsTheLineInAccent) {
    h.app.store.dateLine = "SPRING SURVEY";
    EXPECT_EQ(h.run(runDateSubtitle, ""), std::nullopt);
    EXPECT_EQ(h.at(12, 10, 39), "Information in the date line now reads:");
    // The 13 characters are painted with a blank on either side, so the accent runs over 15 cells,
    // columns 10 to 24.
    EXPECT_EQ(h.at(13, 10, 15), " SPRING SURVEY ");
    EXPECT_EQ(h.colorAt(13, 10), roles().accent);
    EXPECT_EQ(h.colorAt(13, 24), roles().accent);
    EXPECT_EQ(h.at(14, 10, 21), "Is this correct (Y/N)");
    EXPECT_EQ(h.colorAt(14, 27), roles().accent);
    EXPECT_EQ(h.at(15, 1, 1), std::string(1, glyph::dBottomLeft));
}

// Each script is a full path through the screen, from the question for the stored line to the key
// that leaves it.
TEST_F(HeaderLinesTest, DateScreenOutcomes) {
    struct Case {
        const char* name;
        std::string before;
        bool sequence;
        const char* script;
        ScreenId next;
        std::string after;
        int beeps;
    };
    // In "emptied, then none", n rejects OLD, Enter on an empty entry clears the line, and the
    // second n declines a new one. In "Esc in the entry" the typed letters are dropped, OLD stays,
    // and the main menu comes next even though a new file was being set up.
    const Case cases[] = {
        {"no date wanted", "", false, "n", ScreenId::mainMenu, "", 0},
        {"no date, new file", "", true, "N", ScreenId::fieldNames, "", 0},
        {"confirmed", "OLD", false, "y", ScreenId::mainMenu, "OLD", 0},
        {"confirmed, new file", "OLD", true, "Y", ScreenId::fieldNames, "OLD", 0},
        {"other keys beep", "OLD", false, "x<Enter>y", ScreenId::mainMenu, "OLD", 2},
        {"today's date", "", false, "yc<Enter>y", ScreenId::mainMenu, "06-15-1988", 0},
        {"typed line", "", false, "yfirst half<Enter>y", ScreenId::mainMenu, "FIRST HALF", 0},
        {"emptied, then none", "OLD", false, "n<Enter>n", ScreenId::mainMenu, "", 0},
        {"retyped", "OLD", false, "nnew<Enter>y", ScreenId::mainMenu, "NEW", 0},
        {"Esc in the entry", "OLD", true, "nab<Esc>", ScreenId::mainMenu, "OLD", 0},
        {"Esc at the question", "OLD", true, "<Esc>", ScreenId::logoAndFirstMenu, "OLD", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        h.keys.resetBeeps();
        h.app.store.dateLine = c.before;
        h.app.newFileSequence = c.sequence;
        EXPECT_EQ(h.run(runDateSubtitle, c.script), c.next);
        EXPECT_EQ(h.app.store.dateLine, c.after);
        EXPECT_EQ(h.keys.beeps(), c.beeps);
        // The flag lasts only when the field names come next; Esc must clear it, or a later visit
        // would still act as part of a new file.
        EXPECT_EQ(h.app.newFileSequence, c.next == ScreenId::fieldNames);
        // The whole script must be used up, so the screen left on its last key and not before.
        EXPECT_TRUE(h.keys.scriptDone());
    }
}

// The script stops before the answer, so the confirmation box is still on the screen.
TEST_F(HeaderLinesTest, TodaysDateIsShownForConfirmation) {
    EXPECT_EQ(h.run(runDateSubtitle, "yc<Enter>"), std::nullopt);
    EXPECT_EQ(h.at(13, 10, 12), " 06-15-1988 ");
    EXPECT_EQ(h.at(14, 10, 15), "Is this correct");
}

TEST_F(HeaderLinesTest, EscAtTheDateQuestionBlanksTheBox) {
    h.app.store.dateLine = "OLD";
    EXPECT_EQ(h.run(runDateSubtitle, "<Esc>"), ScreenId::logoAndFirstMenu);
    // Columns 1 to 79 of all five rows must be blank, borders included.
    for (int row = 11; row <= 15; ++row) EXPECT_EQ(h.at(row, 1, 79), std::string(79, ' '));
    EXPECT_EQ(h.colorAt(12, 1), roles().normal);
}

// With no line stored, y accepts the question and the keys run out at the empty entry field.
TEST_F(HeaderLinesTest, EntryScreens) {
    struct Case {
        const char* name;
        Screens screen;
        int promptCol;
        std::string prompt, label;
    };
    const Case cases[] = {
        {"date", runDateSubtitle, 4,
         "Type date/subtitle, enter [C] for current date or [ENTER] only to omit:", "60"},
        {"title", runTitleLine, 10, "Please type new title: ", "60 Ch."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(h.run(c.screen, "y"), std::nullopt);
        EXPECT_EQ(h.at(12, c.promptCol, int(c.prompt.size())), c.prompt);
        // Two corners and 58 line cells make a ruler 60 wide, columns 10 to 69, so the label
        // begins at column 70. The cursor waits one row below its left end.
        EXPECT_EQ(h.at(13, 10, 60 + int(c.label.size())),
                  char(218) + std::string(58, char(196)) + char(191) + c.label);
        EXPECT_EQ(h.at(15, 79, 1), std::string(1, glyph::dBottomRight));
        EXPECT_EQ(h.scr().row(), 14);
        EXPECT_EQ(h.scr().col(), 10);
        EXPECT_TRUE(h.scr().cursorVisible());
        EXPECT_EQ(h.app.stopColumn, 71);
    }
}

TEST_F(HeaderLinesTest, HeaderLinesHoldSixtyCharacters) {
    // One character more than fits: the 61st is refused with a beep and the first 60 are kept, in
    // capitals.
    const std::string typed = std::string(61, 'w') + "<wait 0.2>";
    EXPECT_EQ(h.run(runDateSubtitle, "y" + typed + "<Enter>y"), ScreenId::mainMenu);
    EXPECT_EQ(h.app.store.dateLine, std::string(60, 'W'));
    EXPECT_EQ(h.keys.beeps(), 1);
    EXPECT_EQ(h.run(runTitleLine, "y" + typed + "<Enter>y"), ScreenId::mainMenu);
    EXPECT_EQ(h.app.store.dataTitle, std::string(60, 'W'));
    // Beeps are not reset between the two screens, so this total holds one from each.
    EXPECT_EQ(h.keys.beeps(), 2);
}

TEST_F(HeaderLinesTest, TitleQuestions) {
    EXPECT_EQ(h.run(runTitleLine, ""), std::nullopt);
    EXPECT_EQ(h.at(12, 20, 41), "Do you want a title for this file ? (Y/N)");
    EXPECT_EQ(h.colorAt(12, 57), roles().normal);

    // A stored title switches the same screen from asking for one to confirming it.
    h.app.store.dataTitle = "PUMP HOUSE";
    EXPECT_EQ(h.run(runTitleLine, ""), std::nullopt);
    EXPECT_EQ(h.at(12, 10, 24), "Current Title now reads:");
    EXPECT_EQ(h.at(13, 10, 12), " PUMP HOUSE ");
    EXPECT_EQ(h.colorAt(13, 10), roles().accent);
    EXPECT_EQ(h.at(14, 10, 23), "Is this correct ? (Y/N)");
    EXPECT_EQ(h.colorAt(14, 29), roles().normal);
}

TEST_F(HeaderLinesTest, TitleScreenOutcomes) {
    struct Case {
        const char* name;
        std::string before;
        const char* script;
        std::string after;
        int beeps;
    };
    // Esc at the title question is refused like a wrong key, hence three beeps for "<Esc>x<Esc>"
    // before n is taken. Inside the entry it does leave, with the old title kept.
    const Case cases[] = {
        {"no title wanted", "", "n", "", 0},    {"Esc only beeps", "", "<Esc>x<Esc>n", "", 3},
        {"confirmed", "OLD", "y", "OLD", 0},    {"typed", "", "ywork log<Enter>y", "WORK LOG", 0},
        {"emptied", "OLD", "n<Enter>n", "", 0}, {"Esc in the entry", "OLD", "nnew<Esc>", "OLD", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        h.keys.resetBeeps();
        h.app.store.dataTitle = c.before;
        // Set before every case because each outcome, even Esc in the entry, has to clear it.
        h.app.newFileSequence = true;
        EXPECT_EQ(h.run(runTitleLine, c.script), ScreenId::mainMenu);
        EXPECT_EQ(h.app.store.dataTitle, c.after);
        EXPECT_EQ(h.keys.beeps(), c.beeps);
        EXPECT_FALSE(h.app.newFileSequence);
        EXPECT_TRUE(h.keys.scriptDone());
    }
}

}  // namespace
}  // namespace quendal::test
