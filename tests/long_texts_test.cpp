// Texts read from a file that are longer than their place on screen are cut
// to it; the frames and rows around them stay whole, and the store keeps the
// whole text.
#include "app/header_lines.h"
#include "app/menus.h"
#include "harness.h"
#include "records/field_names.h"
#include "state/record_display.h"
#include "ui/kit.h"

namespace quendal::test {
namespace {

const ColorRoles roles = testColors();
const std::string dVert(1, glyph::dVert);

// Puts a text in the double quotes that the data file has around its text items.
std::string asItem(const std::string& text) {
    return "\"" + text + "\"";
}

// A file whose title, date line and field names are 200 characters each.
struct LongTexts : ::testing::Test {
    Harness h;
    std::string title = std::string(200, 'T'), date = std::string(200, 'D');
    std::vector<std::string> names;

    // Writes the file and loads it through the menus, so the long texts arrive the way a user's
    // would. The seventh name, all N, belongs to the numeric field and comes first in the header;
    // the other six follow the title, and the date line comes last.
    LongTexts() {
        for (char c : std::string("ABCDEFN")) names.push_back(std::string(200, c));
        std::string header = asItem(names[6]) + ",1," + asItem(title) + ",7";
        for (int f = 0; f < 6; ++f) header += "," + asItem(names[std::size_t(f)]);
        header += "," + asItem(date) + "\r\n";
        h.putFile("8806.MMM", header + "\"8806\",\"SITE\",\"\",\"\",\"\",\"\",1\r\n");
        h.journey("L<Enter>c8806.mmm<Enter>");
    }
};

TEST_F(LongTexts, MainMenuKeepsItsFrameOnRows21And22) {
    // The label takes 17 columns and 60 characters of the text follow, 77 in all from column 3.
    // That ends in column 79, right before the frame in column 80.
    EXPECT_EQ(h.at(21, 3, 77), "CURRENT   TITLE: " + std::string(60, 'T'));
    EXPECT_EQ(h.at(22, 3, 77), "FILE DATE/SUBTL: " + std::string(60, 'D'));
    for (int row : {21, 22}) {
        EXPECT_TRUE(h.shows(row, 80, dVert, roles.frame)) << row;
        EXPECT_TRUE(h.shows(row, 1, dVert, roles.frame)) << row;
    }
    // A text that ran past its row would damage the rows beneath, so the bottom edge and the key
    // line are checked as well.
    EXPECT_EQ(h.at(23, 1, 80),
              glyph::dBottomLeft + std::string(78, glyph::dHoriz) + glyph::dBottomRight);
    EXPECT_EQ(h.at(25, 1, 8), " [F1] He");

    const RecordStore& s = h.app.store;
    // The cut happens only in drawing. A shortened text in the store would be lost from the file
    // at the next save.
    EXPECT_EQ(s.dataTitle, title);
    EXPECT_EQ(s.dateLine, date);
    EXPECT_EQ(std::vector<std::string>(s.fieldNames.begin(), s.fieldNames.end()), names);
}

TEST_F(LongTexts, HeaderScreensShowTheLineInsideTheBox) {
    const std::pair<ScreenId (*)(App&), char> screens[] = {{runTitleLine, 'T'},
                                                           {runDateSubtitle, 'D'}};
    for (auto [screen, letter] : screens) {
        // With no keys scripted the screen draws itself and stops at its first wait, which leaves
        // it there to be read.
        h.run(screen, "");
        // A blank, 67 letters and a blank fill columns 10 to 78, and the box's side follows in
        // column 79.
        EXPECT_TRUE(h.shows(13, 10, " " + std::string(67, letter) + " ", roles.accent)) << letter;
        EXPECT_TRUE(h.shows(13, 79, dVert, roles.frame)) << letter;
        EXPECT_EQ(h.at(14, 1, 1), dVert);
        EXPECT_EQ(h.at(15, 1, 1), std::string(1, glyph::dBottomLeft));
    }
    EXPECT_EQ(h.app.store.dataTitle, title);
}

TEST_F(LongTexts, EachFieldNameTakesOneRowOfItsOwn) {
    h.run(runFieldNames, "");
    for (int f = 0; f < 6; ++f) {
        // Labels stand on every second row from 2 and each name on the row below its label. Field
        // 5 would fall on row 10, where the prompt is written over it.
        const int row = 2 + 2 * f;
        if (row == 10) continue;  // the prompt's row
        EXPECT_EQ(h.at(row, 1, 16), "FIELD #" + std::to_string(f + 1) + " NAME > ");
        // A name is cut to 69 characters, and the 11 blanks after it complete the row's 80
        // columns.
        EXPECT_EQ(h.scr().rowText(row + 1),
                  names[std::size_t(f)].substr(0, 69) + std::string(11, ' '));
    }
    EXPECT_EQ(h.at(14, 1, 19), "FIELD #7 NUMERIC > ");
    EXPECT_EQ(h.at(15, 1, 70), std::string(69, 'N') + " ");
    EXPECT_EQ(h.at(16, 1, 79), doubleRule);
    EXPECT_EQ(h.at(10, 22, 35), "Press [E] To Edit or [C] If Correct");
}

TEST_F(LongTexts, RecordScreenKeepsLabelsAndEntriesOnTheirRows) {
    // The record display reads the record number from the app, so it is set first.
    h.app.currentRecord = 1;
    showRecord(h.app);
    // The label and 77 letters fill the row to exactly 80 columns, and the entry must still be on
    // the next row.
    EXPECT_EQ(h.scr().rowText(3), "1) " + std::string(77, 'A'));
    EXPECT_EQ(h.at(4, 1, 8), "   8806 ");
    EXPECT_EQ(h.at(5, 1, 79), dashRule);

    h.run(
        [](App& app) {
            // Changing a field is not a screen by itself, so a small screen function wraps it to
            // give the harness something to run. The key 1 picks the field, and then the keys end
            // at the entry.
            changeField(app);
            return ScreenId::mainMenu;
        },
        "1");
    // One letter fewer than in the display: 3 and 76 make 79, which leaves column 80 blank.
    EXPECT_TRUE(h.shows(21, 1, "1) " + std::string(76, 'A'), roles.accent));
    EXPECT_EQ(h.at(21, 80, 1), " ");
    EXPECT_EQ(h.at(23, 1, 79), std::string(79, ' '));  // where the entry is typed
    EXPECT_EQ(h.scr().row(), 23);

    // The field prompt wrote on the lower rows, so the record is drawn afresh before the numeric
    // one is tried.
    showRecord(h.app);
    h.run(
        [](App& app) {
            changeNumeric(app);
            return ScreenId::mainMenu;
        },
        "");
    EXPECT_TRUE(h.shows(23, 20, "Enter " + std::string(15, 'N') + " ", roles.accent));
    // The prompt starts in column 20 and is 6 + 15 + 1 = 22 long, so typing begins in column 42.
    EXPECT_EQ(h.scr().col(), 42);
    EXPECT_EQ(h.scr().rowText(24), std::string(80, ' '));
    // The first row is still in place, so nothing scrolled the screen.
    EXPECT_EQ(h.at(1, 1, 14), "Total Records=");
    EXPECT_EQ(h.app.store.fieldNames[6], names[6]);
}

TEST(LongTextsOnScreen, FileNameStopsBeforeTheFrame) {
    Harness h;
    h.app.store.currentFileName = std::string(40, 'F');
    h.run(runMainMenu, "");
    // The label's 14 columns and 23 letters run from column 43 to 79, one short of the frame.
    EXPECT_EQ(h.at(8, 43, 37), "CURRENT FILE: " + std::string(23, 'F'));
    EXPECT_TRUE(h.shows(8, 80, dVert, roles.frame));
    EXPECT_EQ(h.at(9, 40, 1), std::string(1, glyph::dTeeRight));
}

TEST(LongTextsOnScreen, MenuItemStaysOnItsRow) {
    Harness h;
    // The names in the department box come from the configuration, so a long one can be set there
    // without a file.
    h.app.config.departments[0].name = std::string(40, 'M');
    h.journey("L");
    // Cut to the department box, whose side stays in column 73.
    EXPECT_TRUE(h.shows(4, 52, std::string(21, 'M'), roles.highlight));
    // The cell holds an unsigned byte, while the glyph is a char that may be negative, hence the
    // cast.
    EXPECT_EQ(h.scr().cell(4, 73).ch, std::uint8_t(glyph::sVert));
    EXPECT_EQ(h.at(5, 52, 20), "  PURCHASING        ");
    EXPECT_EQ(h.at(5, 1, 1), dVert);  // the logo screen's frame
}

}  // namespace
}  // namespace quendal::test
