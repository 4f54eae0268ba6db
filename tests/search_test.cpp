// The search: its menu, prompts, record loop, found-record bar, completion and
// the walk across monthly files.
#include <fstream>

#include "search/search_loop.h"
#include "search/search_menu.h"
#include "search_fixture.h"
#include "store/drives.h"
#include "ui/number_format.h"

namespace quendal::test {
namespace {

const ColorRoles roles = testColors();
// These two texts tell the endings apart: the first when a walk finds no further file, the second
// when the search finishes within its limits. Both appear on row 12, but at different columns.
const std::string noMoreFiles =
    "No more files to search! Press any key to clear file and return to first menu.";
const std::string completed = "Search Completed...Press [M] Menu  or  [S] Search Again";

// Three months of the shop's log and a fifth after a missing April.
struct ShopLog : Harness {
    // The numbers are 1.5 and then powers of two, so a total shows which records were counted. BLU
    // gives 1.5 + 4 = 5.5 in January, 21.5 with February's 16 and 53.5 with March's 32; May's 64
    // would show at once if the walk jumped the gap. Changing a number here changes the totals
    // expected throughout the tests below.
    ShopLog() {
        putFile("8801.MMM", dataFileOf("JANUARY", {{{"880105", "BLUERIDGE", "LIGHTS"}, 1.5},
                                                   {{"880108", "CITY HALL", "BOILER"}, 2},
                                                   {{"880111", "OAK", "BLUE PAINT"}, 4}}));
        putFile("8802.MMM", dataFileOf("FEBRUARY", {{{"880202", "CITY HALL", "ROOF"}, 8},
                                                    {{"880203", "BLUE HILL", "DOOR"}, 16}}));
        putFile("8803.MMM", dataFileOf("MARCH", {{{"880301", "BLUERIDGE", "VALVES"}, 32}}));
        putFile("8805.MMM", dataFileOf("MAY", {{{"880501", "BLUERIDGE", "PUMP"}, 64}}));
    }
    // Fills the store directly, without the load screens, and has to come before the keys are
    // played. A failed ASSERT inside loadIntoStore leaves that function only; the test itself runs
    // on.
    void load(const std::string& name = "8801.MMM") { loadIntoStore(*this, name); }
    // The harness keeps its store and search state between calls, so a later journey on the same
    // object carries on from what this one left.
    void fromMainMenu(std::string_view keys) { journey(keys, ScreenId::mainMenu); }
    bool showsNoMoreFiles() { return shows(12, 1, noMoreFiles, roles.accent); }
    // The label takes 16 columns and the amount 12, which makes the 28 read here. Amounts too wide
    // for their pattern can run past that.
    std::string totalLine() { return at(11, 27, 28); }
};

TEST(SearchMenu, KeyNamesThenTheSevenItems) {
    ShopLog h;
    h.load();
    h.fromMainMenu("<F2>");
    // The digit in column 22 is the key to press and has the accent colour; the text from column
    // 23 on is in the normal one.
    for (int row = 17; row <= 23; ++row) EXPECT_TRUE(h.colorAt(row, 22) == roles.accent) << row;
    EXPECT_TRUE(h.shows(17, 23, ") Search/Scan/Edit This File", roles.normal));
    EXPECT_TRUE(h.shows(18, 23, ") Search/Scan/Edit Multiple Files:", roles.normal));
    EXPECT_EQ(h.at(19, 22, 29), "3) Search/Total #'s This File");
    EXPECT_EQ(h.at(20, 22, 34), "4) Search/Total #'s Multiple Files");
    EXPECT_EQ(h.at(21, 22, 32), "5) Search/Scan/Edit Maint. Flags");
    EXPECT_EQ(h.at(22, 22, 33), "6) Search/Print Maintenance Flags");
    EXPECT_EQ(h.at(23, 22, 24), "7) Escape-Return to Menu");
    // The box is 40 columns wide, 1 + 38 + 1 from column 20, which puts its right edge in column
    // 59.
    EXPECT_EQ(h.at(16, 20, 40), "\xDA" + std::string(38, '\xC4') + "\xBF");
    EXPECT_EQ(h.at(24, 20, 40), "\xC0" + std::string(38, '\xC4') + "\xD9");
    EXPECT_EQ(h.at(20, 59, 1), "\xB3");
    EXPECT_TRUE(h.colorAt(16, 20) == roles.frame);

    // Other keys beep and the menu keeps waiting; Esc and 7 leave.
    for (const char* keys : {"<F2>x8<F1><Esc>", "<F2>7"}) {
        // run starts inside the search menu, so the four characters of <F2> that would open it are
        // cut off. In the first case x, 8 and <F1> make the three beeps before <Esc> leaves; in
        // the second, 7 leaves without one.
        ShopLog again;
        again.load();
        const auto next = again.run(runSearchMenu, std::string(keys).substr(4));
        EXPECT_EQ(next, ScreenId::mainMenu) << keys;
        EXPECT_EQ(again.keys.beeps(), keys[4] == 'x' ? 3 : 0) << keys;
    }
}

TEST(SearchMenu, NamePromptOfTypeOneStandsBetweenTheBoxes) {
    ShopLog h;
    h.load();
    h.fromMainMenu("<F2>1blu");
    // Typed in small letters and shown in capitals: the prompt raises what is typed. The name test
    // itself is case-sensitive, so this is what lets "blu" find BLUERIDGE.
    EXPECT_TRUE(h.shows(11, 3, "Type name to search for: BLU", roles.normal));
    EXPECT_EQ(h.at(17, 22, 2), "1)");
    // 50 characters fit; the 51st is taken back.
    ShopLog full;
    full.load();
    // The 51st B is refused with one beep, and the Enter after it still accepts the fifty that
    // fit.
    full.fromMainMenu("<F2>1" + std::string(51, 'B') + "<wait 0.1><Enter>");
    EXPECT_EQ(full.app.search.searchName, std::string(50, 'B'));
    EXPECT_EQ(full.keys.beeps(), 1);
    // Esc leaves for the main menu.
    ShopLog esc;
    esc.load();
    esc.fromMainMenu("<F2>1BL<Esc>");
    EXPECT_EQ(esc.at(8, 43, 22), "CURRENT FILE: 8801.MMM");
}

TEST(Search, TypeOneStopsAtEachMatchAndCompletes) {
    ShopLog h;
    h.load();
    h.fromMainMenu("<F2>1BLU<Enter>");
    EXPECT_EQ(h.app.currentRecord, 1);
    EXPECT_TRUE(h.app.search.inSearch);
    // The value is in the total as soon as the record shows.
    EXPECT_EQ(h.app.search.runningTotal, 1.5);
    EXPECT_EQ(h.at(21, 12, 59), "Press [SPACEBAR] to continue search   [E] Edit   [ESC] Menu");
    EXPECT_EQ(h.at(25, 1, 80),
              " P) Print   N) Edit Numeric    A) Add to Total    S) Subtotal    K) Key Names   ");
    for (auto [row, col, name] : {std::tuple{21, 19, "SPACEBAR"},
                                  {21, 51, "E"},
                                  {21, 62, "ESC"},
                                  {25, 2, "P"},
                                  {25, 13, "N"},
                                  {25, 32, "A"},
                                  {25, 51, "S"},
                                  {25, 66, "K"}})
        EXPECT_TRUE(h.shows(row, col, name, roles.accent)) << name;
    EXPECT_TRUE(h.colorAt(21, 12) == roles.normal);

    ShopLog next;
    next.load();
    // The blank at the end is the key that continues the search. Record 2 has no field beginning
    // with BLU, so the next stop is record 3 and the total becomes 1.5 + 4.
    next.fromMainMenu("<F2>1BLU<Enter> ");
    EXPECT_EQ(next.app.currentRecord, 3);  // BLUE PAINT, field 3
    EXPECT_EQ(next.app.search.runningTotal, 5.5);

    h.keys.type("  ");
    h.journey("<F2>1BLU<Enter>  ", ScreenId::mainMenu);
    // The total was 1.5 when the first search on this harness was left. It is 5.50 here and not
    // 7.00, so a new search does not add to an abandoned one.
    EXPECT_TRUE(h.shows(11, 27, "Numeric Total is        5.50", roles.normal));
    EXPECT_TRUE(h.shows(12, 11, completed, roles.accent));
    EXPECT_EQ(h.app.store.currentFileName, "8801.MMM");  // no walk
}

TEST(Search, CompletionKeys) {
    ShopLog h;
    h.load();
    h.fromMainMenu(
        "<F2>3<Enter>"
        "x<F3>S");
    // x and <F3> are refused and the completion screen goes on waiting; S is the key that gets
    // through.
    EXPECT_EQ(h.keys.beeps(), 2);
    // S: the search menu again, counted from nothing.
    EXPECT_EQ(h.at(23, 22, 24), "7) Escape-Return to Menu");
    EXPECT_EQ(h.app.search.runningTotal, 0);
    EXPECT_FALSE(h.app.search.totalsMode);
    EXPECT_EQ(h.app.search.searchFrom, 1);
    // The first search, with an empty name, had counted 1.5 + 2 + 4 = 7.5. A total carried over
    // would make this one 9.50.
    h.journey("3CITY<Enter>", ScreenId::searchMenu);
    EXPECT_EQ(h.totalLine(), "Numeric Total is        2.00");

    for (const char* key : {"m", "<Esc>"}) {
        ShopLog leave;
        leave.load();
        // NONE matches no record, so the completion screen comes up without a stop at a found
        // record and the last key is pressed there.
        leave.fromMainMenu(std::string("<F2>1NONE<Enter>") + key);
        EXPECT_EQ(leave.at(8, 43, 22), "CURRENT FILE: 8801.MMM") << key;
        EXPECT_EQ(leave.app.search.runningTotal, 0);
    }
}

TEST(Search, EmptyFileAndEmptyName) {
    Harness empty;
    // With no record loaded the loop has nothing to stop at: it goes straight to the completion
    // screen, with a total of zero.
    empty.journey("<F2>1<Enter>", ScreenId::mainMenu);
    EXPECT_TRUE(empty.shows(12, 11, completed, empty.app.colors().accent));
    EXPECT_EQ(empty.at(11, 27, 28), "Numeric Total is        0.00");

    // An empty name matches every record, blank ones too.
    ShopLog h;
    // The first and third rows have no text at all. They must still count for the sum to reach 1 +
    // 2 + 4 = 7.
    h.putFile("8806.MMM", dataFileOf("JUNE", {{{}, 1}, {{"A"}, 2}, {{}, 4}}));
    h.load("8806.MMM");
    h.fromMainMenu("<F2>3<Enter>");
    EXPECT_EQ(h.totalLine(), "Numeric Total is        7.00");
}

TEST(Search, TotalsOfAFullFileThatAllMatches) {
    std::vector<Row> rows;
    // Odd records add 20.5 and even ones take away 10, so 60 of each give 1230 - 600 = 630. The
    // matching field is 69 characters long and its first 50 are the name, which makes this the
    // longest name against a longer field.
    for (int i = 1; i <= 120; ++i)
        rows.push_back({{"", "", "", "", "", std::string(50, 'X') + std::string(19, 'Y')},
                        i % 2 ? 20.5 : -10});
    Harness h;
    h.putFile("8806.MMM", dataFileOf("FULL", rows));
    loadIntoStore(h, "8806.MMM");
    h.journey("<F2>3" + std::string(50, 'X') + "<Enter>", ScreenId::mainMenu);
    EXPECT_EQ(h.at(11, 27, 28), "Numeric Total is      630.00");

    // Type 1 stops at every one of them.
    Harness scan;
    scan.putFile("8806.MMM", dataFileOf("FULL", rows));
    loadIntoStore(scan, "8806.MMM");
    // The search stops at record 1 by itself, so 119 blanks reach record 120. The 120th blank, in
    // the next run, goes past the last record and brings up the completion screen.
    scan.journey("<F2>1XXX<Enter>" + std::string(119, ' '), ScreenId::mainMenu);
    EXPECT_EQ(scan.app.currentRecord, 120);
    Harness all;
    all.putFile("8806.MMM", dataFileOf("FULL", rows));
    loadIntoStore(all, "8806.MMM");
    all.journey("<F2>1XXX<Enter>" + std::string(120, ' '), ScreenId::mainMenu);
    EXPECT_EQ(all.at(11, 27, 28), "Numeric Total is      630.00");
}

// The amount has ten columns with commas and two decimals, rounded: 999999.994 still fits as
// 999,999.99 and 0.005 becomes 0.01. A value too wide for that is printed after a % without
// commas, so -1000000 shows as %-1000000 and not as a cut-off number.
TEST(Search, TotalLinePatterns) {
    struct Case {
        double number;
        const char* line;
    } cases[] = {
        {1234.5, "Numeric Total is    1,234.50"},       {-1234.5, "Numeric Total is   -1,234.50"},
        {999999.994, "Numeric Total is  999,999.99"},   {0.005, "Numeric Total is        0.01"},
        {9999999.99, "Numeric Total is  %9999999.99 "}, {-1000000, "Numeric Total is  %-1000000 "},
    };
    for (const auto& c : cases) {
        Harness h;
        h.putFile("8806.MMM", dataFileOf("ONE", {{{"A"}, c.number}}));
        loadIntoStore(h, "8806.MMM");
        h.journey("<F2>3A<Enter>", ScreenId::mainMenu);
        // rowText counts from 0, so 26 is screen column 27. The length comes from the expected
        // line because an overflowing amount can make it 30 characters, more than totalLine reads.
        EXPECT_EQ(h.scr().rowText(11).substr(26, std::string(c.line).size()), c.line) << c.number;
    }
}

TEST(FoundRecord, BarKeys) {
    ShopLog h;
    h.load();
    h.fromMainMenu(
        "<F2>1BLU<Enter>"
        "x<F5>D");
    // x, <F5> and D are not on the bar. Each beeps and the search stays at the record it had
    // found.
    EXPECT_EQ(h.keys.beeps(), 3);
    EXPECT_EQ(h.app.currentRecord, 1);

    // K: the key names over rows 1 to 9 with rows 21 and 25 cleared, then
    // after any key the found record again.
    ShopLog k;
    k.load();
    k.fromMainMenu("<F2>1BLU<Enter>k");
    EXPECT_EQ(k.at(21, 1, 80), std::string(80, ' '));
    EXPECT_EQ(k.at(25, 1, 80), std::string(80, ' '));
    EXPECT_EQ(k.at(1, 32, 16), "Key Search Names");
    ShopLog back;
    back.load();
    // The key that closes the key names is used up by that: <F3> would beep on the bar, but here
    // there is no beep.
    back.fromMainMenu("<F2>1BLU<Enter>k<F3>");
    EXPECT_EQ(back.at(21, 12, 16), "Press [SPACEBAR]");
    EXPECT_EQ(back.keys.beeps(), 0);
    ShopLog on;
    on.load();
    // x closes the key names without acting on the bar, and the blank after it is the first key
    // the bar sees, so the search goes on to record 3.
    on.fromMainMenu("<F2>1BLU<Enter>kx ");
    EXPECT_EQ(on.app.currentRecord, 3);

    // The record itself, as the record screen shows it.
    EXPECT_EQ(h.at(1, 1, 17), "Total Records= 3 ");
    EXPECT_TRUE(h.shows(1, 43, " 1 ", roles.accent));
    EXPECT_EQ(h.at(4, 4, 6), "880105");
    EXPECT_EQ(h.at(7, 4, 9), "BLUERIDGE");
}

TEST(FoundRecord, EditComesBackToTheBar) {
    ShopLog question;
    question.load();
    question.fromMainMenu("<F2>1BLU<Enter>e");
    EXPECT_EQ(question.at(21, 1, 29), "Field # to change [Press 1-6]");
    EXPECT_EQ(question.at(25, 1, 80), std::string(80, ' '));
    // The flag is set while the edit belongs to a search. It is what separates coming back to the
    // found-record bar from an ordinary edit, and it is cleared again once the bar is back.
    EXPECT_TRUE(question.app.search.editFromSearch);

    struct Case {
        const char* keys;
        const char* field2;
        bool atQuestion;
    } cases[] = {
        {"e<Esc>", "BLUERIDGE", false},
        {"e2blue sky<Enter>", "BLUE SKY", false},
        // Esc in the value asks for the field number again.
        {"e2AB<Esc>", "BLUERIDGE", true},
        {"e2AB<Esc><Esc>", "BLUERIDGE", false},
        {"e2AB<Esc>3NEW<Enter>", "BLUERIDGE", false},
    };
    // Esc goes back one step at a time: from the value to the field question, and from the
    // question to the bar. A value left with Esc is dropped, so field 2 keeps BLUERIDGE even when
    // another field is then changed, as in the last case.
    for (const auto& c : cases) {
        ShopLog h;
        h.load();
        h.fromMainMenu(std::string("<F2>1BLU<Enter>") + c.keys);
        EXPECT_EQ(h.app.store.record(1).text[1], c.field2) << c.keys;
        EXPECT_EQ(h.app.search.editFromSearch, c.atQuestion) << c.keys;
        if (c.atQuestion) {
            EXPECT_EQ(h.at(21, 1, 17), "Field # to change") << c.keys;
        } else {
            EXPECT_EQ(h.at(21, 12, 16), "Press [SPACEBAR]") << c.keys;
            EXPECT_EQ(h.at(25, 1, 8), " P) Prin") << c.keys;
        }
    }
    ShopLog third;
    third.load();
    // The same keys as the last case with a blank added, to show that the edit of field 3 was kept
    // and that the search continues from the edited record and not from the start.
    third.fromMainMenu("<F2>1BLU<Enter>e2AB<Esc>3NEW<Enter> ");
    EXPECT_EQ(third.app.store.record(1).text[2], "NEW");
    EXPECT_EQ(third.app.currentRecord, 3);  // the search went on
}

TEST(FoundRecord, NumericTotalAndPrintKeys) {
    ShopLog n;
    n.load();
    n.fromMainMenu("<F2>1BLU<Enter>n12<Enter>");
    // The record's number was added to the total when the record was shown. Changing it from 1.5
    // to 12 afterwards changes the record and leaves the total at 1.5.
    EXPECT_EQ(n.app.store.record(1).number, 12);
    EXPECT_EQ(n.app.search.runningTotal, 1.5);  // the total keeps what was added
    EXPECT_EQ(n.at(21, 12, 16), "Press [SPACEBAR]");

    ShopLog a;
    a.load();
    a.fromMainMenu("<F2>1BLU<Enter>as");
    // A adds the record's number once more on top of what the search had added by itself: 1.5 +
    // 1.5 = 3. S, pressed after it, does not change the total.
    EXPECT_EQ(a.app.search.runningTotal, 3);
    EXPECT_EQ(a.at(1, 79, 1), "A");

    ShopLog p;
    p.load();
    p.fromMainMenu("<F2>1BLU<Enter>p");
    const std::string sheet = p.fileAt("PRINTER.TXT");
    // One printed record fills a sheet of 66 lines, counted by line feeds, so the next one starts
    // at the top of a page.
    EXPECT_EQ(std::count(sheet.begin(), sheet.end(), '\n'), 66);
    EXPECT_EQ(p.at(21, 12, 16), "Press [SPACEBAR]");
    EXPECT_EQ(p.at(25, 1, 8), " P) Prin");

    // Printer trouble: the error box, then the found record again, with the
    // search still going.
    ShopLog trouble;
    trouble.load();
    // A directory with the printer file's name makes it impossible to open that file for writing,
    // which brings on the printer error without a real device. The <Enter> after p closes the
    // error box.
    std::filesystem::create_directory(trouble.dir.path() / "PRINTER.TXT");
    trouble.fromMainMenu("<F2>1BLU<Enter>p<Enter>");
    EXPECT_EQ(trouble.at(21, 12, 16), "Press [SPACEBAR]");
    EXPECT_EQ(trouble.at(1, 29, 13), "Edit Record #");
    EXPECT_TRUE(trouble.app.search.inSearch);
}

TEST(FoundRecord, LeavingForTheMainMenu) {
    // M is taken in either case, and Esc does the same. All three must end the search as well as
    // change the screen, or a later edit could come back to a search that is over.
    for (const char* leave : {"m", "M", "<Esc>"}) {
        ShopLog l;
        l.load();
        l.fromMainMenu(std::string("<F2>1BLU<Enter>") + leave);
        EXPECT_EQ(l.at(8, 43, 22), "CURRENT FILE: 8801.MMM") << leave;
        EXPECT_FALSE(l.app.search.inSearch) << leave;
        EXPECT_FALSE(l.app.search.editFromSearch) << leave;
    }
}

TEST(LastFilePrompt, ScreenAndRefusedEntries) {
    ShopLog h;
    h.load("8802.MMM");
    h.fromMainMenu("<F2>2");
    EXPECT_TRUE(h.shows(
        9, 1, "*** DO NOT USE THIS SEARCH IF YOU ARE ENTERING DATA. THE DATA WILL BE LOST ***",
        roles.accent));
    EXPECT_TRUE(h.shows(10, 1, "                        Press [", roles.normal));
    EXPECT_TRUE(h.shows(10, 32, "ESC", roles.accent));
    EXPECT_TRUE(h.shows(10, 35, "] to return to menu.", roles.normal));
    EXPECT_TRUE(h.shows(
        12, 7,
        "Enter Last File to Search (YYMM) or [ENTER] only to search to end: ", roles.accent));
    // The prompt starts in column 7 and is 67 characters long with its closing blank, so typing
    // begins in column 74.
    EXPECT_EQ(h.scr().col(), 74);
    ShopLog echo;
    echo.load("8802.MMM");
    // The first 2 picks the menu item; the 8803 after it is the entry. The same holds for the runs
    // below that put the entry right after <F2>2.
    echo.fromMainMenu("<F2>28803");
    EXPECT_TRUE(echo.shows(12, 74, "8803", roles.accent));

    // The clock says June 1988: 8807 is in the future, 8801 before the file.
    struct Case {
        const char* entry;
        int beeps;
        int last;
    } cases[] = {
        {"8801<Enter>", 1, 0},
        {"8807<Enter>", 1, 0},
        {"8802.5<Enter>", 1, 0},
        {"<F1>", 1, 0},
        {"123456<wait 0.1><Enter>", 2, 0},
        {"8802<Enter>", 0, 8802},
        {"8806<Enter>", 0, 8806},
        {"<Enter>", 0, 9999},
        {"abc<Enter>", 0, 9999},
        {"0<Enter>", 0, 9999},
    };
    // A beep means the entry was refused: the prompt stands again and no last file is checked. An
    // accepted entry goes on to the name prompt. An empty entry, text without digits and 0 are all
    // stored as 9999, the walk without a limit.
    for (const auto& c : cases) {
        ShopLog p;
        p.load("8802.MMM");
        p.fromMainMenu(std::string("<F2>2") + c.entry);
        EXPECT_EQ(p.keys.beeps(), c.beeps) << c.entry;
        if (c.beeps) {
            EXPECT_EQ(p.at(12, 7, 5), "Enter") << c.entry;  // the prompt again
        } else {
            EXPECT_EQ(p.app.search.lastFileNumber, c.last) << c.entry;
            EXPECT_EQ(p.at(11, 3, 25), "Type name to search for: ") << c.entry;
            EXPECT_EQ(p.at(9, 1, 3), "   ") << c.entry;  // on a cleared screen
        }
    }
    ShopLog esc;
    esc.load();
    esc.fromMainMenu("<F2>488<Esc>");
    EXPECT_EQ(esc.at(8, 43, 22), "CURRENT FILE: 8801.MMM");
}

TEST(SearchWalk, TotalsAcrossThreeMonthsEndAtTheMissingOne) {
    ShopLog h;
    h.load();
    // The 4 picks the menu item, the first <Enter> leaves the last file open and BLU<Enter> is the
    // name. The walk adds 5.5, 16 and 32.
    h.fromMainMenu("<F2>4<Enter>BLU<Enter>");
    // 8801, 8802 and 8803 were walked; April is missing, so May is never seen.
    EXPECT_TRUE(h.showsNoMoreFiles());
    EXPECT_TRUE(h.shows(11, 27, "Numeric Total is       53.50", roles.normal));
    // The store already carries the name of the file that could not be read, because the walk
    // takes on the next file's identity before it tries to read it. The name alone does not show
    // that a file was loaded.
    EXPECT_EQ(h.app.store.currentFileName, "8804.MMM");
    const std::string before = dataFileOf("JANUARY", {{{"880105", "BLUERIDGE", "LIGHTS"}, 1.5},
                                                      {{"880108", "CITY HALL", "BOILER"}, 2},
                                                      {{"880111", "OAK", "BLUE PAINT"}, 4}});
    // Walking past a month must not write it back, and looking for a missing one must not create
    // it.
    EXPECT_EQ(h.fileAt("8801.MMM"), before);
    EXPECT_FALSE(std::filesystem::exists(h.dir.path() / "8804.MMM"));

    // A key: the store and the file identity are cleared, the first menu shows.
    h.journey("x", ScreenId::noMoreFiles);
    EXPECT_TRUE(h.shows(4, 52, " Load An Old File     ", roles.highlight));
    EXPECT_EQ(h.app.store.recordCount, 0);
    EXPECT_EQ(h.app.store.currentFileName, "");
    EXPECT_FALSE(h.app.search.walkActive);
}

// The name shown at each present of the walk's notice, and what the store
// held then, over the walk from 8801 with every read taken as one that waits
// for the disk or as the system answers.
std::vector<std::string> loadingNotices(bool readsWait) {
    // The switch is global and outlasts the harness, so it is set before the walk and put back to
    // false after it; otherwise the tests that follow would run with it too.
    assumeReadsWaitForTests(readsWait);
    ShopLog h;
    h.load();
    std::vector<std::string> shown;
    // Called at each present, so a notice presented twice would be listed twice. An entry is the
    // file name, a blank, the record count and the data title: "8802.MMM 0" means no records and
    // an empty title, so the month before was cleared before the notice went up.
    h.keys.onPresent = [&](const Screen& s) {
        if (s.text(1, 1, 8) == "Loading ")
            shown.push_back(s.text(1, 9, 8) + " " + std::to_string(h.app.store.recordCount) +
                            h.app.store.dataTitle);
    };
    h.fromMainMenu("<F2>4<Enter>BLU<Enter>");
    assumeReadsWaitForTests(false);
    EXPECT_TRUE(h.showsNoMoreFiles());
    return shown;
}

TEST(SearchWalk, EachLoadingIsOnTheTerminalBeforeARead) {
    // Each once, on an empty store: the missing April too.
    EXPECT_EQ(loadingNotices(true),
              (std::vector<std::string>{"8802.MMM 0", "8803.MMM 0", "8804.MMM 0"}));
}

TEST(SearchWalk, FilesInMemoryAreWalkedWithoutANotice) {
    // Files just written are in the system's memory, where the system can
    // tell (openat2's cached look-up, reads that must not wait).
    TempDir probe;
    // The temporary stream is closed at the end of this statement, so the byte has been handed to
    // the system before the read below.
    std::ofstream(probe.path() / "P") << "x";
    bool waited = false;
    // The callback runs when the read would have to wait. If that happens for a file written a
    // moment ago, the system gives no usable answer and the test is skipped rather than failed.
    readRegularFile(probe.path() / "P", [&] { waited = true; });
    if (waited) GTEST_SKIP() << "this system cannot tell a read that would wait";
    // Only a name the system has never looked up may call for the disk: the
    // missing April.
    const std::vector<std::string> shown = loadingNotices(false);
    // No notice at all is fine as well; what may not appear is one for 8802 or 8803, which the
    // fixture has just written.
    EXPECT_LE(shown.size(), 1u);
    for (const std::string& notice : shown) EXPECT_EQ(notice, "8804.MMM 0");
}

TEST(SearchWalk, LastFileEndsWithTheCompletionScreen) {
    ShopLog h;
    h.load();
    // 8802 is still searched, as the limit includes the last file: 5.5 + 16 = 21.5. The walk stops
    // without trying 8803, so the store keeps February and its name, unlike a walk that runs out
    // of files.
    h.fromMainMenu("<F2>48802<Enter>BLU<Enter>");
    EXPECT_TRUE(h.shows(12, 11, completed, roles.accent));
    EXPECT_EQ(h.totalLine(), "Numeric Total is       21.50");
    EXPECT_EQ(h.app.store.currentFileName, "8802.MMM");
    EXPECT_EQ(h.app.store.dataTitle, "FEBRUARY");
    EXPECT_EQ(h.app.store.currentDrive, "C:");

    // A last file equal to the file in memory searches that file only.
    ShopLog only;
    only.load();
    only.fromMainMenu("<F2>48801<Enter>BLU<Enter>");
    EXPECT_EQ(only.totalLine(), "Numeric Total is        5.50");
}

TEST(SearchWalk, TypeTwoStopsInEachFileAndDiscardsEditsUnwritten) {
    ShopLog h;
    h.load();
    // Changed in the store only. The field does not begin with BLUE before or after, so the edit
    // does not affect where the search stops.
    h.app.store.record(2).text[0] = "EDITED";  // unsaved
    h.fromMainMenu(
        "<F2>2<Enter>BLUE<Enter>"
        "  ");
    // The first blank moves from record 1 to record 3. The second finds nothing more in January,
    // loads February over it and stops at BLUE HILL, its second record, with the total carried
    // across: 5.5 + 16.
    EXPECT_EQ(h.app.store.currentFileName, "8802.MMM");
    EXPECT_EQ(h.app.currentRecord, 2);
    EXPECT_EQ(h.app.search.searchFrom, 1);
    EXPECT_EQ(h.app.search.runningTotal, 21.5);
    // The edit went with January's records when February replaced them. The warning on the
    // last-file prompt is about exactly this.
    EXPECT_EQ(h.fileAt("8801.MMM").find("EDITED"), std::string::npos);
    // Leaving at a found record keeps that month's file in memory.
    h.journey("m", ScreenId::searchLoop);
    EXPECT_EQ(h.at(8, 43, 22), "CURRENT FILE: 8802.MMM");
    EXPECT_EQ(h.app.store.recordCount, 2);
    EXPECT_FALSE(h.app.search.walkActive);
}

TEST(SearchWalk, NextFileTakesTheWalksIdentity) {
    ShopLog h;
    h.load();
    // ROOF is in no January record, so the first stop is already in the second file. All three
    // names must have changed by then, since later work on the file goes by them. The working path
    // is the bare name, without a drive.
    h.fromMainMenu("<F2>2<Enter>ROOF<Enter>");
    EXPECT_EQ(h.app.store.currentFileName, "8802.MMM");
    EXPECT_EQ(h.app.store.workingPath, "8802.MMM");
    EXPECT_EQ(h.app.store.currentExtension, "MMM");
}

TEST(SearchWalk, LaterFilesComeFromTheFirstFilesDrive) {
    ShopLog h;
    h.putFile("8801.MMM", dataFileOf("A JANUARY", {{{"BLUE"}, 1}}), "A");
    h.putFile("8802.MMM", dataFileOf("A FEBRUARY", {{{"BLUE"}, 2}}), "A");
    // The drive is set to A: here and the walk has to keep it. The numbers 1 and 2 differ from
    // those on C:, so a 16 or 32 in the total would mean that a file had come from the wrong
    // drive.
    loadIntoStore(h, "8801.MMM", "A:");
    h.fromMainMenu("<F2>4<Enter>BLUE<Enter>");
    // C: holds a different 8802 and an 8803; the walk stays on A:.
    EXPECT_TRUE(h.showsNoMoreFiles());
    EXPECT_EQ(h.totalLine(), "Numeric Total is        3.00");
}

TEST(SearchWalk, BadNextFilesEndTheWalkCleanly) {
    const std::string good = dataFileOf("JANUARY", {{{"BLUE"}, 1}});
    struct Case {
        const char* what;
        std::function<void(ShopLog&)> make;
    } cases[] = {
        {"missing", [](ShopLog& h) { std::filesystem::remove(h.dir.path() / "8802.MMM"); }},
        {"garbled", [](ShopLog& h) { h.putFile("8802.MMM", "\"HOURS\",\"TWO\",\"X\"\r\n"); }},
        {"binary",
         [](ShopLog& h) {
             // No item ends in it: one text far longer than any data file holds.
             std::string bytes(4096, '\0');
             // 37 is odd, so i * 37 % 256 runs through all 256 byte values before it repeats. The
             // four characters that could end or quote an item are replaced, which leaves one
             // unbroken text of 4096 bytes.
             for (std::size_t i = 0; i < bytes.size(); ++i) {
                 const char c = char(i * 37 % 256);
                 bytes[i] = c == ',' || c == '\r' || c == '\n' || c == '"' ? '\xFF' : c;
             }
             h.putFile("8802.MMM", bytes);
         }},
        {"binary with separators",
         [](ShopLog& h) {
             std::string bytes(4096, '\0');
             // The same bytes with commas, quotes and line ends left in, so the reader gets many
             // small items that make no sense instead of a single long one.
             for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = char(i * 37 % 256);
             h.putFile("8802.MMM", bytes);
         }},
        {"directory",
         [](ShopLog& h) {
             // The fixture has already written a file of this name, and a directory cannot be
             // created until it is gone.
             std::filesystem::remove(h.dir.path() / "8802.MMM");
             std::filesystem::create_directory(h.dir.path() / "8802.MMM");
         }},
        {"short",
         [](ShopLog& h) {
             // The one record row begins with BLUE and carries 100. That must not reach the total:
             // a file that fails part of the way through counts for nothing, even the rows that
             // could be read.
             h.putFile("8802.MMM",
                       "\"HOURS\",5,\"T\",7,\"A\",\"B\",\"C\",\"D\",\"E\",\"F\",\"D\"\r\n"
                       "\"BLUE\",\"\",\"\",\"\",\"\",\"\",100\r\n");
         }},
        {"empty", [](ShopLog& h) { h.putFile("8802.MMM", ""); }},
    };
    for (const auto& c : cases) {
        ShopLog h;
        h.putFile("8801.MMM", good);
        // Runs after the fixture has written its files, so it replaces or removes the good 8802.
        // January has been cut to a single record of 1, which makes any count from the bad file
        // visible.
        c.make(h);
        h.load();
        // Lists names and sizes, with "dir" for a directory because file_size does not work on
        // one. Comparing it before and after shows a file that was created, removed or changed in
        // length.
        const auto listing = [&] {
            std::string names;
            for (const auto& e : std::filesystem::directory_iterator(h.dir.path()))
                names += e.path().filename().string() + ":" +
                         (e.is_regular_file() ? std::to_string(e.file_size()) : "dir") + " ";
            return names;
        };
        const std::string before = listing();
        h.fromMainMenu("<F2>4<Enter>BLUE<Enter>");
        EXPECT_TRUE(h.showsNoMoreFiles()) << c.what;
        // Only the records of 8801 were counted.
        EXPECT_EQ(h.totalLine(), "Numeric Total is        1.00") << c.what;
        h.journey("x", ScreenId::noMoreFiles);
        EXPECT_EQ(h.app.store.recordCount, 0) << c.what;
        EXPECT_EQ(listing(), before) << c.what;
    }
}

TEST(SearchWalk, MonthAboveTwelveOrNoDigitsEndsAtOnce) {
    ShopLog h;
    h.putFile("8813.MMM", dataFileOf("BAD MONTH", {{{"BLUE"}, 1}}));
    h.load("8813.MMM");
    // 8813 has no next file, so the walk ends after the file in memory. Starting that file over
    // would give 2.00.
    h.fromMainMenu("<F2>4<Enter>BLUE<Enter>");
    EXPECT_TRUE(h.showsNoMoreFiles());
    EXPECT_EQ(h.totalLine(), "Numeric Total is        1.00");  // read once, not again

    ShopLog t;
    t.putFile("TEMPLATE.MMM", dataFileOf("TEMPLATE", {{{"BLUE"}, 2}}));
    t.putFile("0001.MMM", dataFileOf("YEAR 2000", {{{"BLUE"}, 4}}));
    t.load("TEMPLATE.MMM");
    // A name without digits counts as file 0, so the walk goes on to 0001 and adds its 4 to the 2.
    // It then ends at 0002, which does not exist.
    t.fromMainMenu("<F2>4<Enter>BLUE<Enter>");
    EXPECT_TRUE(t.showsNoMoreFiles());
    EXPECT_EQ(t.totalLine(), "Numeric Total is        6.00");

    // A new file that was never named.
    Harness unnamed;
    // The store is filled by hand and has no file name at all. Its record is still searched and
    // counted before the walk looks for a next file and ends.
    unnamed.app.store.recordCount = 1;
    unnamed.app.store.record(1).text[0] = "BLUE";
    unnamed.app.store.record(1).number = 8;
    unnamed.journey("<F2>4<Enter>BLUE<Enter>", ScreenId::mainMenu);
    EXPECT_TRUE(unnamed.shows(12, 1, noMoreFiles, roles.accent));
    EXPECT_EQ(unnamed.at(11, 27, 28), "Numeric Total is        8.00");
}

TEST(SearchWalk, MainMenuEndsTheSearch) {
    ShopLog h;
    h.load();
    h.fromMainMenu("<F2>2<Enter>BLU<Enter>e");
    h.app.search.editFromSearch = true;
    h.journey("<Esc>", ScreenId::searchLoop);
    // A reference to the live state, read after the journey has ended. The fields must all be back
    // at their starting values, or the next search would begin with an old name, total or
    // position. searchFrom goes back to 1 and not 0, because records count from 1.
    const SearchState& s = h.app.search;
    EXPECT_FALSE(s.inSearch);
    EXPECT_FALSE(s.walkActive);
    EXPECT_FALSE(s.totalsMode);
    EXPECT_FALSE(s.editFromSearch);
    EXPECT_EQ(s.searchFrom, 1);
    EXPECT_EQ(s.runningTotal, 0);
    EXPECT_EQ(s.searchName, "");
    EXPECT_EQ(s.searchType, 0);
}

}  // namespace
}  // namespace quendal::test
