// The main menu's screen, keys, clock and idle blank.
#include "app/menus.h"
#include "harness.h"
#include "ui/kit.h"

namespace quendal::test {
namespace {

const ColorRoles roles = testColors();

// Two records count, and a third lies beyond the count with text in it, as a leftover. The mixed
// and lower case gives the upper-case key something to change.
void loadTwoRecords(Harness& h) {
    RecordStore& s = h.app.store;
    s.currentFileName = "8806.MMM";
    s.recordCount = 2;
    s.dataTitle = "Shop log";
    s.dateLine = "June 1988";
    s.fieldNames = {"date", "site", "work", "", "", "", "hours"};
    s.record(1).text = {"8806", "blueridge", "", "", "", ""};
    s.record(2).text = {"8807", "Oak hill", "", "", "", ""};
    s.record(3).text = {"left", "over", "", "", "", ""};
}

TEST(MainMenu, StatusPanelFrameAndKeyLine) {
    Harness h;
    loadTwoRecords(h);
    h.run(runMainMenu, "");
    EXPECT_TRUE(h.shows(2, 43, "QUENDAL", roles.normal));
    EXPECT_EQ(h.at(4, 43, 24), "CURRENT DATE: 06-15-1988");
    EXPECT_EQ(h.at(6, 43, 22), "CURRENT TIME: 09:30:00");
    EXPECT_EQ(h.at(8, 43, 22), "CURRENT FILE: 8806.MMM");
    // The blank after the number is part of the check, so no second digit may follow.
    EXPECT_EQ(h.at(10, 43, 16), "NO.  RECORDS: 2 ");
    EXPECT_EQ(h.at(21, 3, 25), "CURRENT   TITLE: Shop log");
    EXPECT_EQ(h.at(22, 3, 26), "FILE DATE/SUBTL: June 1988");

    // Mostly corners and junctions, where a line drawn in the wrong order or one cell off would
    // show.
    struct Glyph {
        int row, col;
        char ch;
    } frame[] = {{1, 1, '\xC9'},   {1, 40, '\xCB'}, {1, 80, '\xBB'},  {2, 40, '\xBA'},
                 {3, 40, '\xCC'},  {3, 80, '\xB9'}, {4, 80, '\xBA'},  {11, 41, '\xCD'},
                 {12, 40, '\xBA'}, {20, 1, '\xCC'}, {20, 40, '\xCA'}, {20, 80, '\xB9'},
                 {22, 80, '\xBA'}, {23, 1, '\xC8'}, {23, 80, '\xBC'}};
    for (const auto& g : frame) {
        // The literals above 127 are negative where char is signed, so they are cast before they
        // meet the cell's unsigned byte.
        EXPECT_EQ(h.scr().cell(g.row, g.col).ch, std::uint8_t(g.ch)) << g.row << "," << g.col;
        EXPECT_TRUE(h.colorAt(g.row, g.col) == roles.frame);
    }

    EXPECT_EQ(h.at(25, 1, 78),
              " [F1] Help    [F2] Search    [Q] Quit    [F4] Scan     [F5] Save    [F6] Sort ");
    // The columns are those of the names inside the brackets: the second bracket is in column 15,
    // so F2 starts in 16.
    for (auto [col, name] :
         {std::pair{3, "F1"}, {16, "F2"}, {31, "Q"}, {43, "F4"}, {57, "F5"}, {70, "F6"}})
        EXPECT_TRUE(h.shows(25, col, name, roles.accent)) << name;
    EXPECT_TRUE(h.colorAt(25, 1) == roles.normal);

    EXPECT_TRUE(h.shows(2, 5, " Add New Record        ", roles.highlight));
    EXPECT_TRUE(h.shows(19, 5, " Return To First Menu  ", roles.accent));
    // Block letters with their bars.
    EXPECT_EQ(h.scr().cell(13, 49).ch, 179);
    EXPECT_TRUE(h.colorAt(13, 49) == (ColorPair{15, roles.normal.bg}));
    EXPECT_EQ(h.scr().cell(13, 58).ch, 219);
    EXPECT_TRUE(h.colorAt(13, 58) == roles.accent);
}

TEST(MainMenu, EntryResetsWorkingState) {
    Harness h;
    // Everything set here is left over from other screens. Entering the menu has to drop it, or a
    // later total, search or report would start from old values.
    h.app.search.runningTotal = 12;
    h.app.search.walkActive = true;
    h.app.search.searchFrom = 7;
    h.app.flagReport.reportPage = 3;
    h.app.fileTotal = 99;
    h.app.store.currentFileName = "8806.MMM";
    h.app.store.workingPath = "A:8806.MMM";
    h.run(runMainMenu, "");
    EXPECT_EQ(h.app.search.runningTotal, 0);
    EXPECT_FALSE(h.app.search.walkActive);
    // The search position and the report page go back to 1, not to 0.
    EXPECT_EQ(h.app.search.searchFrom, 1);
    EXPECT_EQ(h.app.flagReport.reportPage, 1);
    EXPECT_EQ(h.app.fileTotal, 0);
    // The working path is taken again from the current file name, which drops the drive put before
    // it.
    EXPECT_EQ(h.app.store.workingPath, "8806.MMM");
}

TEST(MainMenu, ClockRunsWhileWaitingAndStandsWhileKeysCome) {
    Harness h;
    h.run(runMainMenu, "<wait 3.5>");
    // The clock starts at 09:30:00 and shows whole seconds, so 3.5 s later it reads 03.
    EXPECT_EQ(h.at(6, 57, 8), "09:30:03");
    Harness typing;
    // The keys follow each other with no wait between them, so the time on screen stays as it was
    // drawn while the bar moves from row 2 to row 5.
    typing.run(runMainMenu, "<Down><Down><Down>");
    EXPECT_EQ(typing.at(6, 57, 8), "09:30:00");
    EXPECT_TRUE(typing.shows(5, 5, " Edit Record           ", roles.highlight));
}

TEST(MainMenu, BarWrapsAndDigitKeysMoveIt) {
    Harness h;
    // From the first row, 8 moves up and wraps to the last one, row 19.
    h.run(runMainMenu, "8");
    EXPECT_TRUE(h.shows(19, 5, " Return To First Menu  ", roles.highlight));
    EXPECT_TRUE(h.shows(2, 5, " Add New Record        ", roles.accent));
    Harness down;
    // Up from row 2 to 19, down again to 2 and on to 3: the wrap works both ways, and 2 does the
    // same as the Down key.
    down.run(runMainMenu, "8<Down>2");
    EXPECT_TRUE(down.shows(3, 5, " Date / Subtitle       ", roles.highlight));
}

// F4 is refused with no records but goes ahead with one, while F6 is refused with one and goes
// ahead with two. Choosing by the bar and Enter meets a refusal just as the keys do.
TEST(MainMenu, RecordCountChecksOfScanAndSort) {
    struct Case {
        int records;
        const char* keys;
        bool refused;
    } cases[] = {
        {0, "<F4>", true},
        {0, "<Down><Down><Down><Down><Down><Down><Down><Down><Down><Down><Down><Down><Enter>",
         true},
        {1, "<F6>", true},
        {1, "8888<Enter>", true},
        {2, "<F6>", false},
        {1, "<F4>", false}};
    for (const auto& c : cases) {
        Harness h;
        h.app.store.recordCount = c.records;
        const auto next = h.run(runMainMenu, c.keys);
        // A refusal beeps and shows the menu afresh.
        EXPECT_EQ(h.keys.beeps(), c.refused ? 1 : 0) << c.keys;
        // A refusal leads back to the main menu, and an accepted key must lead anywhere else.
        EXPECT_EQ(next == ScreenId::mainMenu, c.refused) << c.keys;
    }
}

TEST(MainMenu, HotKeysLeadOn) {
    struct Case {
        const char* keys;
        ScreenId next;
    } cases[] = {
        {"q", ScreenId::quitFromMainMenu},
        {"Q", ScreenId::quitFromMainMenu},
        {"<F5>", ScreenId::askSaveName},
        {"u", ScreenId::mainMenu},
        {"<Down><Enter>", ScreenId::dateSubtitle},
        {"2222<Enter>", ScreenId::fieldNames},
        {"888<Enter>", ScreenId::titleLine},
        {"8<Enter>", ScreenId::returnToFirstMenu},
        {"p", ScreenId::setupMenu},
        {"P", ScreenId::setupMenu},
        {"<F2>", ScreenId::searchMenu},
        {"<F1>", ScreenId::documentationFromMainMenu},
        // A hot key does not depend on where the bar stands.
        {"<Down><Down>Q", ScreenId::quitFromMainMenu},
        {"8<F2>", ScreenId::searchMenu},
    };
    for (const auto& c : cases) {
        Harness h;
        // Set on purpose: choosing the date or the field names from this menu must switch it off,
        // so that those screens are not taken for steps of the new-file sequence.
        h.app.newFileSequence = true;
        EXPECT_EQ(h.run(runMainMenu, c.keys), c.next) << c.keys;
        if (c.next == ScreenId::dateSubtitle || c.next == ScreenId::fieldNames) {
            EXPECT_FALSE(h.app.newFileSequence);
        }
    }
}

TEST(MainMenu, OtherKeysAreIgnoredSilently) {
    Harness h;
    // No next screen comes back when the keys run out while the menu is still waiting, so this
    // shows that none of them led away.
    EXPECT_EQ(h.run(runMainMenu, "<F3>x7<Esc><Right>"), std::nullopt);
    EXPECT_EQ(h.keys.beeps(), 0);
    EXPECT_TRUE(h.shows(2, 5, " Add New Record        ", roles.highlight));
}

TEST(MainMenu, UpperCaseKeepsNumericFieldName) {
    Harness h;
    loadTwoRecords(h);
    h.app.store.currentFileName = "8806.mmm";
    h.run(runMainMenu, "u");
    const RecordStore& s = h.app.store;
    EXPECT_EQ(s.dataTitle, "SHOP LOG");
    EXPECT_EQ(s.dateLine, "JUNE 1988");
    EXPECT_EQ(s.currentFileName, "8806.MMM");
    EXPECT_EQ(s.fieldNames[0], "DATE");
    // The numeric field's name, the last of the seven, keeps the case it was typed in.
    EXPECT_EQ(s.fieldNames[6], "hours");
    // Records are converted only up to the count of 2, so the leftover text in record 3 stays in
    // lower case.
    EXPECT_EQ(s.record(2).text[1], "OAK HILL");
    EXPECT_EQ(s.record(3).text[0], "left");  // not a record
}

TEST(MainMenu, PaperFeedsGoToThePrinterFile) {
    Harness h;
    // Seven steps down take the bar from row 2 to row 9, the paper feed.
    h.run(runMainMenu, "2222222<Enter>lL");
    // The page feed writes 65 line feeds and a line end. After it l and L each add a line with a
    // single blank, so both cases of the key work and the output is appended.
    EXPECT_EQ(h.fileAt("PRINTER.TXT"), std::string(65, '\n') + "\r\n" + " \r\n" + " \r\n");
    // The bar stays on the paper feed row and the screen is not redrawn.
    EXPECT_TRUE(h.shows(9, 5, " Paper Feed 1 Page     ", roles.highlight));
}

TEST(MainMenu, PrinterTroubleShowsTheErrorBoxThenTheMenu) {
    Harness h;
    // A directory that has the printer file's name makes opening the file for writing fail.
    std::filesystem::create_directory(h.dir.path() / "PRINTER.TXT");  // cannot be written
    h.app.store.recordCount = 1;
    h.app.store.record(1).text[0] = "KEEP";
    // The box waits for Enter and the script has none, so no next screen is returned. The second
    // harness presses it and gets the menu.
    EXPECT_EQ(h.run(runMainMenu, "l"), std::nullopt);
    EXPECT_EQ(h.at(12, 12, 57), "** ERROR ** Check disk drive or printer. [ENTER] for menu");
    EXPECT_EQ(h.keys.beeps(), 1);
    Harness again;
    std::filesystem::create_directory(again.dir.path() / "PRINTER.TXT");
    EXPECT_EQ(again.run(runMainMenu, "l<Enter>"), ScreenId::mainMenu);
}

TEST(MainMenu, IdleBlankShowsOnlyAClock) {
    Harness h;
    // After 180 s without a key the screen goes blank. The x neither beeps nor brings the menu
    // back, and the clock runs on: 182 s after 09:30:00 is 09:33:02.
    h.run(runMainMenu, "<wait 180>x<wait 2>");
    EXPECT_EQ(h.at(1, 70, 8), "09:33:02");
    EXPECT_TRUE(h.colorAt(1, 70) == whiteOnBlack);
    EXPECT_EQ(h.at(1, 1, 69), std::string(69, ' '));
    EXPECT_EQ(h.keys.beeps(), 0);
    Harness back;
    // Space ends the blank by returning the main menu as the next screen, which draws everything
    // afresh.
    EXPECT_EQ(back.run(runMainMenu, "<wait 180><Space>"), ScreenId::mainMenu);
}

}  // namespace
}  // namespace quendal::test
