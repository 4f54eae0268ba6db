// The maintenance-due searches: the first menu's flag search, the restricted
// search menu, the due scan and the due report on the printer.
#include <filesystem>

#include "search/search_loop.h"
#include "search_fixture.h"

namespace quendal::test {
namespace {

const ColorRoles roles = testColors();
const std::string noMoreFiles =
    "No more files to search! Press any key to clear file and return to first menu.";

std::string flagFileOf(const std::string& title, const std::vector<Row>& rows) {
    return dataFileOf(title, rows);
}

// Two flag files of the department FFF; today is 5 February 1989. 1001 holds
// five due flags among others, 1002 six.
struct FlagFiles : Harness {
    FlagFiles() {
        keys.setTime(LocalTime{1989, 2, 5, 8, 0, 0, 0});
        app.todayNumber = 890205;
        putFile("1001.FFF",
                flagFileOf("JANUARY FLAGS",
                           {{{"890101", "BLUERIDGE", "INSPECT FIRE EXTINGUISHERS"}, 890101},
                            {{"880601", "CITY HALL", "REPLACE ROOF"}, 900101},
                            {{"", "OAK HILL", "REPAINT TRIM"}, 890205},
                            {{"880210", "PUMP STATION", "CHANGE OIL", "EVERY 2 YEARS"}, 250},
                            {{"880301", "", "", "", "", ""}, 0},
                            {{"880302"}, 1},
                            {{"A", "B", "C", "D", "E", "F"}, 890205},
                            {{"880303", "LIBRARY", "NEGATIVE"}, -5}}));
        putFile("1002.FFF",
                flagFileOf("FEBRUARY FLAGS", {{{"890201", "WATER TOWER", "REPAINT TANK"}, 890102},
                                              {{"890202", "CITY HALL", "BOILER"}, 890206},
                                              {{"890203", "PARK", "FOUNTAIN PUMP"}, 880101},
                                              {{"890204", "GARAGE", "DOORS"}, 1000000},
                                              {{"890205", "GARAGE", "LIFT"}, 890204},
                                              {{"890206", "LIBRARY", "ROOF DRAINS"}, 870101},
                                              {{"890207", "ANNEX", "WINDOWS"}, 880808},
                                              {{"890208", "ANNEX", "HEATING"}, 890201}}));
    }
    std::string printed() { return fileAt("PRINTER.TXT"); }
};

std::filesystem::path expectedFile(const char* name) {
    return std::filesystem::path(__FILE__).parent_path() / "data" / name;
}

constexpr const char* flagSearchToDepartmentFFF = "M22<Enter>C";

TEST(DueReport, TwoPagesAcrossTwoFlagFiles) {
    FlagFiles h;
    h.journey(std::string(flagSearchToDepartmentFFF) + "6x<wait 100>");
    EXPECT_TRUE(h.shows(12, 1, noMoreFiles, roles.accent));
    EXPECT_EQ(h.printed(), readFile(expectedFile("due_report_two_pages.txt")));
    h.journey("x", ScreenId::firstMenu);
}

TEST(DueReport, PageEndsAndTheLastFeed) {
    // 3 due records, 8 (one full page), none.
    struct Case {
        int due, lineFeeds;
    } cases[] = {{3, 37}, {8, 58}, {0, 58}};
    for (const auto& c : cases) {
        Harness h;
        h.app.todayNumber = 890205;
        std::vector<Row> rows;
        for (int i = 0; i < 10; ++i)
            rows.push_back({{"R" + std::to_string(i)}, i < c.due ? 890101.0 : 0.0});
        h.putFile("1001.FFF", dataFileOf("FLAGS", rows));
        h.journey(std::string(flagSearchToDepartmentFFF) + "6x<wait 100>");
        ASSERT_TRUE(h.shows(12, 1, noMoreFiles, roles.accent)) << c.due;
        const std::string out = h.fileAt("PRINTER.TXT");
        const std::string end = std::string(std::size_t(c.lineFeeds), '\n') + "\r\n";
        ASSERT_GE(out.size(), end.size());
        EXPECT_EQ(out.substr(out.size() - end.size()), end) << c.due;
        if (c.due == 0) {
            EXPECT_EQ(out, end);
        }
        // Full pages are 66 lines; the last is made up to 66 too, except
        // after a page that the eighth record completed.
        const auto lines = std::count(out.begin(), out.end(), '\n');
        EXPECT_EQ(lines, c.due == 3 ? 66 : c.due == 8 ? 66 + 59 : 59) << c.due;
    }
}

// The paper line each page header begins on.
std::vector<long> pageStarts(const std::string& printed) {
    std::vector<long> starts;
    const std::string marker = " \r\n \r\n      Page";
    for (auto at = printed.find(marker); at != std::string::npos; at = printed.find(marker, at + 1))
        starts.push_back(std::count(printed.begin(), printed.begin() + long(at), '\n'));
    return starts;
}

// A due date with decimals runs from column 72 past column 80, and the
// printer ends that line there: the page end counts the line, so every page
// begins on a new sheet. A record that would run past its sheet begins the
// next page, so that no page takes two sheets.
TEST(DueReport, WrappedLinesKeepEveryPageInPlace) {
    struct Case {
        const char* what;
        int due;
        std::vector<int> wrapped;  // the due records, from 0, whose date wraps
        std::vector<long> pageStarts;
        long lines;
    } cases[] = {
        {"one on each page", 12, {1, 9}, {0, 66}, 132},
        {"three on a full page", 9, {0, 4, 7}, {0, 66}, 132},
        {"on the last page", 3, {2}, {0}, 66},
        {"five on a page: the eighth begins the next", 9, {0, 1, 2, 3, 4}, {0, 66}, 132},
        {"four on a page: 67 lines, one too many", 9, {0, 1, 2, 3}, {0, 66}, 132},
        {"the record moved wraps too", 9, {0, 1, 2, 3, 7}, {0, 66}, 132},
        {"every one: seven to a page",
         16,
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
         {0, 66, 132},
         198},
    };
    for (const auto& c : cases) {
        Harness h;
        h.app.todayNumber = 890205;
        std::vector<Row> rows;
        for (int i = 0; i < c.due; ++i) {
            const bool wraps = std::find(c.wrapped.begin(), c.wrapped.end(), i) != c.wrapped.end();
            rows.push_back({{"R" + std::to_string(i)}, wraps ? 890101.25 : 890101.0});
        }
        h.putFile("1001.FFF", dataFileOf("FLAGS", rows));
        h.journey(std::string(flagSearchToDepartmentFFF) + "6x<wait 100>");
        ASSERT_TRUE(h.shows(12, 1, noMoreFiles, roles.accent)) << c.what;
        const std::string out = h.fileAt("PRINTER.TXT");
        EXPECT_NE(out.find(" 890101.2\r\n5 \r\n"), std::string::npos) << c.what;
        EXPECT_EQ(pageStarts(out), c.pageStarts) << c.what;
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), c.lines) << c.what;
    }
}

TEST(RestrictedSearchMenu, OnlyItemsFiveAndSix) {
    FlagFiles h;
    h.journey(std::string(flagSearchToDepartmentFFF) + "1234x<F2>");
    EXPECT_EQ(h.keys.beeps(), 6);
    EXPECT_TRUE(h.shows(19, 22, "5) Search/Scan/Edit Maint. Flags", roles.normal));
    EXPECT_TRUE(h.shows(21, 22, "6) Search/Print Maintenance Flags", roles.normal));
    for (int row : {17, 18, 20, 22, 23}) EXPECT_EQ(h.at(row, 21, 38), std::string(38, ' ')) << row;
    EXPECT_EQ(h.at(16, 20, 1), "\xDA");
    EXPECT_TRUE(h.colorAt(16, 20) == roles.frame);
    EXPECT_EQ(h.at(1, 1, 80), std::string(80, ' '));  // no key names panel
    EXPECT_TRUE(h.app.store.flagFileMode);

    for (const char* key : {"7", "<Esc>"}) {
        FlagFiles leave;
        leave.journey(std::string(flagSearchToDepartmentFFF) + key);
        EXPECT_EQ(leave.at(8, 43, 22), "CURRENT FILE: 1001.FFF") << key;
        EXPECT_EQ(leave.keys.beeps(), 0) << key;
    }
}

TEST(DueScan, StopsAtEachDueFlagAcrossFiles) {
    FlagFiles h;
    // An earlier search left part-way: the flag search starts afresh.
    h.app.search.searchFrom = 4;
    h.app.search.runningTotal = 99;
    h.app.search.totalsMode = true;
    h.app.search.searchType = searchType::totalFiles;
    h.journey(std::string(flagSearchToDepartmentFFF) + "5");
    EXPECT_EQ(h.app.currentRecord, 1);
    EXPECT_EQ(h.app.store.currentFileName, "1001.FFF");
    EXPECT_EQ(h.app.search.runningTotal, 0);
    EXPECT_EQ(h.at(21, 12, 16), "Press [SPACEBAR]");

    // Due records of 1001 are 1, 3, 4, 6 and 7; the sixth stop is record 1
    // of 1002.
    struct Stop {
        int spaces;
        const char* file;
        int record;
    } stops[] = {{1, "1001.FFF", 3}, {4, "1001.FFF", 7}, {5, "1002.FFF", 1}, {7, "1002.FFF", 5}};
    for (const auto& stop : stops) {
        FlagFiles s;
        s.journey(std::string(flagSearchToDepartmentFFF) + "5" +
                  std::string(std::size_t(stop.spaces), ' '));
        EXPECT_EQ(s.app.store.currentFileName, stop.file) << stop.spaces;
        EXPECT_EQ(s.app.currentRecord, stop.record) << stop.spaces;
    }
    // Esc leaves with the flag file reached so far; the walk's end is the
    // no-more-files screen and the first menu.
    FlagFiles esc;
    esc.journey(std::string(flagSearchToDepartmentFFF) + "5     <Esc>");
    EXPECT_EQ(esc.at(8, 43, 22), "CURRENT FILE: 1002.FFF");
    FlagFiles end;
    end.journey(std::string(flagSearchToDepartmentFFF) + "5" + std::string(11, ' '));
    EXPECT_TRUE(end.shows(12, 1, noMoreFiles, roles.accent));
    EXPECT_EQ(end.at(11, 1, 80), std::string(80, ' '));  // no total line
    EXPECT_EQ(end.fileAt("PRINTER.TXT"), "");
}

TEST(DuePrint, PrinterQuestionAndScreen) {
    FlagFiles h;
    h.journey(std::string(flagSearchToDepartmentFFF) + "6");
    EXPECT_TRUE(h.shows(12, 19, "Ready Printer and press any key to continue", roles.normal));
    FlagFiles esc;
    esc.journey(std::string(flagSearchToDepartmentFFF) + "6<Esc>");
    EXPECT_EQ(esc.at(8, 43, 22), "CURRENT FILE: 1001.FFF");
    EXPECT_FALSE(std::filesystem::exists(esc.dir.path() / "PRINTER.TXT"));

    // While it prints; the key stops it after three records.
    FlagFiles printing;
    printing.journey(std::string(flagSearchToDepartmentFFF) + "6 <wait 0.003>");
    EXPECT_TRUE(printing.shows(12, 24, "Printing Maintenance Due Report...", roles.normal));
    EXPECT_TRUE(printing.shows(25, 30, "Press any key to stop", roles.accent));
}

TEST(DuePrint, AKeyStopsItWithoutAFeed) {
    const std::string expected = readFile(expectedFile("due_report_two_pages.txt"));
    const std::size_t headerBytes = expected.find("-------");
    FlagFiles h;
    h.journey(std::string(flagSearchToDepartmentFFF) + "6x<wait 0.003>k");
    EXPECT_EQ(h.at(8, 43, 22), "CURRENT FILE: 1001.FFF");
    const std::string out = h.printed();
    EXPECT_EQ(out, expected.substr(0, out.size()));
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 7 + 3 * 7);

    // A key right away: the header stands alone on the paper.
    FlagFiles first;
    first.journey(std::string(flagSearchToDepartmentFFF) + "6xk");
    EXPECT_EQ(first.printed(), expected.substr(0, headerBytes));
    EXPECT_EQ(first.at(8, 43, 22), "CURRENT FILE: 1001.FFF");

    // Stopped in the second file, that file stays in memory.
    FlagFiles later;
    later.journey(std::string(flagSearchToDepartmentFFF) + "6x<wait 0.006>k");
    EXPECT_EQ(later.at(8, 43, 22), "CURRENT FILE: 1002.FFF");
    EXPECT_EQ(later.printed(), expected.substr(0, later.printed().size()));
}

TEST(DuePrint, PrinterTroubleStopsTheReport) {
    FlagFiles h;
    // Nothing due in 1001: the first write is in 1002, and it fails.
    h.putFile("1001.FFF", dataFileOf("NONE DUE", {{{"X"}, 0}, {{"Y"}, 900101}}));
    std::filesystem::create_directory(h.dir.path() / "PRINTER.TXT");
    h.journey(std::string(flagSearchToDepartmentFFF) +
              "6x"
              "<Enter>");
    EXPECT_EQ(h.keys.beeps(), 1);
    EXPECT_EQ(h.at(8, 43, 22), "CURRENT FILE: 1002.FFF");
    FlagFiles box;
    box.putFile("1001.FFF", dataFileOf("NONE DUE", {{{"X"}, 0}}));
    std::filesystem::create_directory(box.dir.path() / "PRINTER.TXT");
    box.journey(std::string(flagSearchToDepartmentFFF) + "6x");
    EXPECT_EQ(box.at(12, 12, 57), "** ERROR ** Check disk drive or printer. [ENTER] for menu");

    // Nothing due at all: the last feed fails, then the walk's end as usual.
    for (const bool enter : {false, true}) {
        Harness feed;
        feed.app.todayNumber = 890205;
        feed.putFile("1001.FFF", dataFileOf("NONE DUE", {{{"X"}, 0}}));
        std::filesystem::create_directory(feed.dir.path() / "PRINTER.TXT");
        feed.journey(std::string(flagSearchToDepartmentFFF) + "6x" + (enter ? "<Enter>" : ""));
        if (!enter) {
            EXPECT_EQ(feed.at(12, 12, 60),
                      "** ERROR ** Check disk drive or printer. [ENTER] to continue");
            continue;
        }
        EXPECT_TRUE(feed.shows(12, 1, noMoreFiles, roles.accent));
        EXPECT_EQ(feed.keys.beeps(), 2);
    }
}

TEST(PrintAllFlags, EveryFlagUpToTheLimit) {
    FlagFiles h;
    loadIntoStore(h, "1001.FFF");
    // Row 18 of the main menu: two up from row 2.
    h.journey("88<Enter>x<wait 100>", ScreenId::mainMenu);
    EXPECT_TRUE(h.shows(12, 1, noMoreFiles, roles.accent));
    const std::string out = h.printed();
    // All 8 of 1001, 0 and -5 too; of 1002 all but 1000000.
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 2 * 66);
    EXPECT_NE(out.find("880301" + std::string(65, ' ') + " 0 \r\n"), std::string::npos);
    EXPECT_NE(out.find("880303" + std::string(65, ' ') + "-5 \r\n"), std::string::npos);
    EXPECT_NE(out.find("890202" + std::string(65, ' ') + " 890206 \r\n"), std::string::npos);
    EXPECT_EQ(out.find("1000000"), std::string::npos);
    EXPECT_NE(out.find("      Page 2 "), std::string::npos);
    EXPECT_EQ(out.find("      Page 3 "), std::string::npos);
    // Esc at the printer question: nothing printed.
    FlagFiles esc;
    loadIntoStore(esc, "1001.FFF");
    esc.journey("88<Enter><Esc>", ScreenId::mainMenu);
    EXPECT_EQ(esc.at(8, 43, 22), "CURRENT FILE: 1001.FFF");
    EXPECT_FALSE(esc.app.flagReport.printAllFlags);
}

TEST(FlagSearch, MissingFirstFileShowsNoTotal) {
    Harness h;
    h.app.search.searchType = searchType::totalFiles;  // left by nothing that ran
    h.journey("M22<Enter>C");
    EXPECT_TRUE(h.shows(12, 1, noMoreFiles, roles.accent));
    EXPECT_EQ(h.at(11, 1, 80), std::string(80, ' '));
    EXPECT_FALSE(std::filesystem::exists(h.dir.path() / "PRINTER.TXT"));
}

}  // namespace
}  // namespace quendal::test
