/*
 * Plays scripted keys into the field-name screen and checks what it draws, how often it beeps,
 * which names it stores and where it leads. A run gives nullopt when the script ends while the
 * screen is still waiting, and the next screen's id once it has been left. The harness keeps its
 * store and beep count between runs in one test, so later runs build on earlier ones. The last
 * test chains the date, names and title screens, which share the new-file flag.
 */
#include "records/field_names.h"

#include "app/header_lines.h"
#include "harness.h"
#include "ui/kit.h"

namespace quendal::test {
namespace {

struct FieldNamesTest : ::testing::Test {
    Harness h;
    FieldNamesTest() {
        // The first six name text fields, the seventh the numeric one. gtest builds a new fixture
        // for each test, so they all start from these names.
        h.app.store.fieldNames = {"DATE", "SITE", "WORK", "BY", "PARTS", "NOTES", "COST"};
    }
    const ColorRoles& roles() { return h.app.config.colors; }
    // Counts from 1 as the screen does, so name(7) is fieldNames[6]. It returns a reference, which
    // lets tests set names too.
    std::string& name(int n) { return h.app.store.fieldNames[n - 1]; }
};

TEST_F(FieldNamesTest, NamesScreenLayout) {
    EXPECT_EQ(h.run(runFieldNames, ""), std::nullopt);
    // 31 line characters, 18 of heading and 31 more fill the 80 columns exactly.
    EXPECT_EQ(h.scr().rowText(1),
              std::string(31, char(205)) + " Edit Field Names " + std::string(31, char(205)));
    EXPECT_EQ(h.colorAt(1, 1), roles().frame);
    EXPECT_EQ(h.colorAt(1, 33), roles().normal);
    EXPECT_EQ(h.colorAt(1, 80), roles().frame);
    EXPECT_EQ(h.at(2, 1, 21), "FIELD #1 NAME > DATE ");
    EXPECT_EQ(h.at(7, 1, 22), "FIELD #6 NAME > NOTES ");
    EXPECT_EQ(h.at(8, 1, 24), "FIELD #7 NUMERIC > COST ");
    EXPECT_EQ(h.colorAt(4, 1), roles().accent);
    // The label "FIELD #3 NAME > " takes 16 columns, so the name starts in 17. The numeric label
    // is 19 wide, which puts its name in column 20.
    EXPECT_EQ(h.colorAt(4, 17), roles().normal);
    EXPECT_EQ(h.colorAt(8, 20), roles().normal);
    EXPECT_EQ(h.at(9, 1, 80), doubleRule + " ");
    EXPECT_EQ(h.colorAt(9, 1), roles().frame);
    EXPECT_EQ(h.at(10, 22, 35), "Press [E] To Edit or [C] If Correct");
    // Only the letters inside the brackets are accented: E in column 29 and C in 44, with the
    // brackets around them normal.
    EXPECT_EQ(h.colorAt(10, 28), roles().normal);
    EXPECT_EQ(h.colorAt(10, 29), roles().accent);
    EXPECT_EQ(h.colorAt(10, 44), roles().accent);
    EXPECT_EQ(h.colorAt(10, 45), roles().normal);
    EXPECT_FALSE(h.scr().cursorVisible());
}

TEST_F(FieldNamesTest, WhereTheScreenLeadsWhenDone) {
    struct Case {
        const char* script;
        bool sequence;
        ScreenId next;
        int beeps;
    };
    // The new-file flag alone decides between title line and main menu; C and Esc both leave. In
    // "x3<Enter>c" each of the three keys before c is refused with a beep, while Esc at the choice
    // of a name goes back silently.
    const Case cases[] = {
        {"c", false, ScreenId::mainMenu, 0},          {"C", true, ScreenId::titleLine, 0},
        {"<Esc>", false, ScreenId::mainMenu, 0},      {"<Esc>", true, ScreenId::titleLine, 0},
        {"x3<Enter>c", false, ScreenId::mainMenu, 3}, {"e<Esc>c", false, ScreenId::mainMenu, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        // Beeps add up over runs of the same harness, so the count starts again for each case.
        h.keys.resetBeeps();
        h.app.newFileSequence = c.sequence;
        EXPECT_EQ(h.run(runFieldNames, c.script), c.next);
        EXPECT_EQ(h.keys.beeps(), c.beeps);
        EXPECT_EQ(name(3), "WORK");
    }
}

TEST_F(FieldNamesTest, ChoosingANameAndLeavingTheChoice) {
    EXPECT_EQ(h.run(runFieldNames, "e"), std::nullopt);
    EXPECT_EQ(h.at(10, 1, 80), std::string(30, ' ') + "Press 1-7 to Edit:" + std::string(32, ' '));
    EXPECT_FALSE(h.scr().cursorVisible());

    // 8 and a are outside 1-7 and beep once each. Esc then brings the first question back, and the
    // old prompt must leave nothing in front of it.
    EXPECT_EQ(h.run(runFieldNames, "e8a<Esc>"), std::nullopt);
    EXPECT_EQ(h.keys.beeps(), 2);
    EXPECT_EQ(h.at(10, 22, 35), "Press [E] To Edit or [C] If Correct");
    EXPECT_EQ(h.at(10, 1, 21), std::string(21, ' '));
}

TEST_F(FieldNamesTest, TextNameEntry) {
    EXPECT_EQ(h.run(runFieldNames, "E4"), std::nullopt);
    EXPECT_EQ(h.at(10, 1, 79), std::string(79, ' '));
    EXPECT_EQ(h.at(11, 1, 20), "Type Field Name #4: ");
    EXPECT_EQ(h.colorAt(11, 1), roles().accent);
    // The box top is 1 + 67 + 1 = 69 columns wide, the same as the longest text name.
    EXPECT_EQ(h.at(12, 1, 70), char(218) + std::string(67, char(196)) + char(191) + " ");
    EXPECT_EQ(h.colorAt(12, 1), roles().normal);
    EXPECT_EQ(h.scr().row(), 13);
    EXPECT_EQ(h.scr().col(), 1);
    EXPECT_TRUE(h.scr().cursorVisible());
}

TEST_F(FieldNamesTest, NumericNameEntry) {
    EXPECT_EQ(h.run(runFieldNames, "E7"), std::nullopt);
    EXPECT_EQ(h.at(11, 1, 25), "Type Numeric Field Name: ");
    EXPECT_EQ(h.colorAt(11, 24), roles().accent);
    EXPECT_EQ(h.scr().row(), 11);
    // The numeric name is typed on the prompt's own row, starting on the prompt's last blank.
    EXPECT_EQ(h.scr().col(), 25);
}

TEST_F(FieldNamesTest, EnteredNames) {
    struct Case {
        const char* name;
        int field;
        std::string typed;
        std::string stored;
        int beeps;
    };
    // Text names hold 69 characters and the numeric name 15. One more is beeped at and taken back;
    // the 0.2 second wait comes before Enter so that this can happen first.
    const Case cases[] = {
        {"empty", 3, "", "", 0},
        {"upper case", 2, "work site", "WORK SITE", 0},
        {"69 characters", 2, std::string(69, 'n'), std::string(69, 'N'), 0},
        {"70th taken back", 2, std::string(70, 'n') + "<wait 0.2>", std::string(69, 'N'), 1},
        {"numeric 15", 7, std::string(15, 'a'), std::string(15, 'A'), 0},
        {"numeric 16th taken back", 7, std::string(16, 'a') + "<wait 0.2>", std::string(15, 'A'),
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        h.keys.resetBeeps();
        // Taken anew in each round, since the numeric cases change it; editing a text name must
        // leave it alone.
        const std::string old7 = name(7);
        EXPECT_EQ(h.run(runFieldNames, "E" + std::to_string(c.field) + c.typed + "<Enter>"),
                  std::nullopt);
        EXPECT_EQ(name(c.field), c.stored);
        EXPECT_EQ(h.keys.beeps(), c.beeps);
        // The whole screen is drawn again with the new name.
        EXPECT_EQ(h.at(10, 22, 5), "Press");
        if (c.field == 3) {
            // Empty input is stored as an empty name, leaving 16 columns of label and 64 blanks.
            EXPECT_EQ(h.scr().rowText(4), "FIELD #3 NAME > " + std::string(64, ' '));
        }
        if (c.field != 7) {
            EXPECT_EQ(name(7), old7);
        }
    }
}

TEST_F(FieldNamesTest, EscInTheEntryKeepsTheNameAndGoesBackToTheChoice) {
    EXPECT_EQ(h.run(runFieldNames, "E5gaskets<Esc>"), std::nullopt);
    EXPECT_EQ(name(5), "PARTS");
    EXPECT_EQ(h.at(10, 31, 18), "Press 1-7 to Edit:");
    for (int row = 11; row <= 14; ++row) EXPECT_EQ(h.at(row, 1, 79), std::string(79, ' '));
    // Esc in an entry returns to the choice of a number, not to the E/C question, so 7 and 1 are
    // picked without another E. Only the name closed with Enter is stored.
    EXPECT_EQ(h.run(runFieldNames, "E5gaskets<Esc>7<Esc>1valve<Enter>c"), ScreenId::mainMenu);
    EXPECT_EQ(name(7), "COST");
    EXPECT_EQ(name(1), "VALVE");
}

TEST_F(FieldNamesTest, LongNamesPushTheFollowingRowsDown) {
    // 16 columns of label and 64 of name fill row 2 to its end, and the line break that follows
    // leaves row 3 blank.
    name(1) = std::string(64, 'A');  // ends in column 80
    // One more than the 64 columns left beside the label, so the name moves whole to row 6 and its
    // label stands alone on row 5.
    name(3) = std::string(65, 'C');  // starts on the next row
    EXPECT_EQ(h.run(runFieldNames, ""), std::nullopt);
    EXPECT_EQ(h.at(2, 65, 16), std::string(16, 'A'));
    EXPECT_EQ(h.scr().rowText(3), std::string(80, ' '));
    EXPECT_EQ(h.at(4, 1, 20), "FIELD #2 NAME > SITE");
    EXPECT_EQ(h.scr().rowText(5), "FIELD #3 NAME > " + std::string(64, ' '));
    EXPECT_EQ(h.at(6, 1, 66), std::string(65, 'C') + " ");
    EXPECT_EQ(h.at(7, 1, 20), "FIELD #4 NAME > BY  ");
    EXPECT_EQ(h.at(10, 1, 19), "FIELD #7 NUMERIC > ");
    // The question keeps to row 10 although the list has grown by two rows, so it shares the row
    // with FIELD #7, and the rule comes below it on row 11.
    EXPECT_EQ(h.at(10, 22, 35), "Press [E] To Edit or [C] If Correct");
    EXPECT_EQ(h.at(11, 1, 79), doubleRule);
}

TEST(FieldNamesInNewFile, DateThenNamesThenTitleThenMainMenu) {
    Harness h;
    // Set once for all three screens. The date and names screens pass it on, and the title line
    // clears it at the end, which is why the names editor later returns to the main menu.
    h.app.newFileSequence = true;
    EXPECT_EQ(h.run(runDateSubtitle, "yc<Enter>y"), ScreenId::fieldNames);
    EXPECT_EQ(h.run(runFieldNames, "E1date<Enter>c"), ScreenId::titleLine);
    EXPECT_EQ(h.run(runTitleLine, "yshop log<Enter>y"), ScreenId::mainMenu);
    EXPECT_FALSE(h.app.newFileSequence);
    EXPECT_EQ(h.app.store.dateLine, "06-15-1988");
    EXPECT_EQ(h.app.store.fieldNames[0], "DATE");
    EXPECT_EQ(h.app.store.dataTitle, "SHOP LOG");
    // Opened alone afterwards, the names editor goes back to the main menu.
    EXPECT_EQ(h.run(runFieldNames, "c"), ScreenId::mainMenu);
}

}  // namespace
}  // namespace quendal::test
