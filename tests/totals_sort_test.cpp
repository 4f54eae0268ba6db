// Numeric Totals and Sort File, from the main menu.
#include "search/sort_file.h"
#include "search_fixture.h"

namespace quendal::test {
namespace {

const ColorRoles roles = testColors();

// Fills the store directly, without reading a data file. Rows count from 0 but records from 1, so
// rows[0] becomes record 1. The first six names are text fields, with 4 and 6 left blank, and the
// seventh names the numeric field.
void holdRecords(Harness& h, const std::vector<Row>& rows) {
    RecordStore& s = h.app.store;
    s.currentFileName = "8806.PPP";
    s.fieldNames = {"P.O. NUMBER", "VENDOR", "ITEMS", "", "DEPT", "", "AMOUNT"};
    s.recordCount = int(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        s.record(int(i) + 1).text = rows[i].text;
        s.record(int(i) + 1).number = rows[i].number;
    }
}

TEST(NumericTotals, FileTotalScreen) {
    // The total has ten columns with two decimals. 10 - 25.255 shows as -15.26, and 9999999.994
    // still fits once rounded to 9999999.99. 12345678.00 would need eleven columns, so that case
    // expects a leading % and no decimals.
    struct Case {
        std::vector<Row> rows;
        const char* total;
    } cases[] = {
        {{}, "      0.00"},
        {{{{"A"}, 1000}, {{"B"}, 234.5}}, "   1234.50"},
        {{{{"A"}, 10}, {{"B"}, -25.255}}, "    -15.26"},
        {{{{"A"}, 9999999.994}}, "9999999.99"},
        {{{{"A"}, 12345678}}, "%12345678 "},
    };
    for (const auto& c : cases) {
        Harness h;
        holdRecords(h, c.rows);
        h.journey("<Down><Down><Down><Down><Down><Enter>", ScreenId::mainMenu);
        EXPECT_TRUE(h.shows(12, 20, "Totaling All Numeric Fields of This File...", roles.normal));
        EXPECT_TRUE(h.shows(14, 26, std::string("Numeric total is  ") + c.total, roles.normal))
            << c.total;
        EXPECT_TRUE(h.shows(25, 33, "Press Any Key", roles.normal));
    }
    // Twice in a row gives the same total: the main menu starts it from 0.
    Harness twice;
    holdRecords(twice, {{{"A"}, 2.5}});
    // The x answers the Press Any Key prompt of the first total, so the second run starts from the
    // main menu again. A total carried over would read 5.00.
    twice.journey("22222<Enter>x22222<Enter>", ScreenId::mainMenu);
    EXPECT_EQ(twice.at(14, 26, 28), "Numeric total is        2.50");
    // The total shows after the two-second pause.
    Harness timing;
    holdRecords(timing, {{{"A"}, 1}});
    // Taken before the journey, so the difference covers the whole run, menu keys included.
    const LocalTime before = timing.con.now();
    timing.journey("22222<Enter>", ScreenId::mainMenu);
    EXPECT_EQ(timing.con.now().secondsOfDay() - before.secondsOfDay(), 2);
}

TEST(SortFile, FieldChoiceScreen) {
    Harness h;
    holdRecords(h, {{{"2"}, 0}, {{"1"}, 0}});
    h.journey("<F6>", ScreenId::mainMenu);
    EXPECT_TRUE(h.shows(1, 1, "CURRENT FIELD NAMES", roles.normal));
    EXPECT_EQ(h.at(2, 1, 80), std::string(79, '\xCD') + " ");
    EXPECT_TRUE(h.colorAt(2, 79) == roles.frame);
    EXPECT_TRUE(h.shows(3, 1, "1) P.O. NUMBER", roles.accent));
    // Field n stands on row n + 2, and a field with a blank name still keeps its number and row.
    EXPECT_TRUE(h.shows(6, 1, "4) ", roles.accent));
    EXPECT_TRUE(h.shows(8, 1, "6) ", roles.accent));
    EXPECT_TRUE(h.colorAt(9, 1) == roles.frame);
    EXPECT_EQ(h.at(9, 1, 1), "\xCD");
    EXPECT_EQ(h.at(10, 1, 80), std::string(80, ' '));  // the numeric field is not listed
    EXPECT_TRUE(h.shows(11, 10, "Sort entire file by which field ?  Press 1-6 or [ESC] for menu",
                        roles.normal));

    Harness keys;
    holdRecords(keys, {{{"2"}, 0}, {{"1"}, 0}});
    // 7 and 0 lie just outside the range 1-6, and x and F1 are no digits: each of these four keys
    // beeps and leaves the question open. Esc leaves without a beep.
    keys.journey("<F6>70x<F1><Esc>", ScreenId::mainMenu);
    EXPECT_EQ(keys.keys.beeps(), 4);
    EXPECT_EQ(keys.at(8, 43, 22), "CURRENT FILE: 8806.PPP");
    EXPECT_EQ(keys.app.store.record(1).text[0], "2");  // Esc sorts nothing
}

TEST(SortFile, SortsWholeRecordsByTheChosenField) {
    Harness h;
    // Each number is ten times the digit in the first field, which lets the loop below tell
    // whether text and number moved together.
    holdRecords(h, {{{"D3", "XYZ ELECTRIC", "WIRE"}, 30},
                    {{"D1", "ABC HARDWARE", "PAINT"}, 10},
                    {{"D2", "abc hardware", "BRUSHES"}, 20},
                    {{"D4", " ACME", "NAILS"}, 40},
                    {{"D5", "ABC HARDWARE", "GLUE"}, 50}});
    h.journey("<F6>2", ScreenId::mainMenu);
    // The order is by character code: the leading space puts " ACME" first, and lower-case "abc"
    // follows upper-case "XYZ". D1 and D5 have equal keys and keep their file order.
    const char* order[] = {"D4", "D1", "D5", "D3", "D2"};
    for (int i = 0; i < 5; ++i) {
        const Record& r = h.app.store.record(i + 1);
        EXPECT_EQ(r.text[0], order[i]) << i + 1;
        EXPECT_EQ(r.number, std::stod(r.text[0].substr(1)) * 10) << i + 1;  // whole records moved
    }
    EXPECT_EQ(h.at(8, 43, 22), "CURRENT FILE: 8806.PPP");
    EXPECT_EQ(h.app.store.recordCount, 5);
}

TEST(SortFile, SortingIsOnTheTerminalBeforeTheSort) {
    Harness h;
    holdRecords(h, {{{"2"}, 0}, {{"1"}, 0}});
    std::vector<std::string> firstAtNotice;  // record 1's first field at each present of it
    // The hook reads the store while the notice is being presented. A single "2" in the list means
    // that the notice was presented once, with the records still unsorted.
    h.keys.onPresent = [&](const Screen& s) {
        if (s.text(12, 35, 10) == "Sorting...")
            firstAtNotice.push_back(h.app.store.record(1).text[0]);
    };
    h.journey("<F6>1", ScreenId::mainMenu);
    EXPECT_EQ(firstAtNotice, std::vector<std::string>{"2"});
    EXPECT_EQ(h.app.store.record(1).text[0], "1");
}

TEST(SortFile, AFullFileOfDatesSortsInDateOrder) {
    std::vector<Row> rows;
    for (int i = 0; i < 120; ++i) {
        // 47 and 120 share no factor, so n takes each value from 0 to 119 once; i = 3 gives 141 %
        // 120 = 21.
        const int n = (i * 47) % 120;  // every number once, out of order
        char date[8];
        // Months of 28 days make the text order match the order of n: 47 gives 880220, and the
        // last, 119, gives 880508.
        std::snprintf(date, sizeof date, "88%02d%02d", n / 28 + 1, n % 28 + 1);
        rows.push_back({{date, std::to_string(n)}, double(n)});
    }
    Harness h;
    holdRecords(h, rows);
    h.journey("<F6>1", ScreenId::mainMenu);
    for (int i = 1; i <= 120; ++i) EXPECT_EQ(h.app.store.record(i).number, i - 1) << i;
}

}  // namespace
}  // namespace quendal::test
