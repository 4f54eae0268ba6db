// The documentation pages: their texts, the pager and the way back.
#include "help/documentation.h"

#include "harness.h"

namespace quendal::test {
namespace {

// The pages are checked against fixed colour pairs, not against the roles of the configuration.
constexpr ColorPair body{15, 0}, heading{14, 0};
const std::string pager =
    "Press [SHIFT][PRINT] to print screen, [ESC] Menu or [SPACEBAR] for next page";

// Both ends are inclusive. The rows between two ranges of a page must stay blank.
struct RowRange {
    int first, last;
};

// The rows each page may use.
const std::vector<RowRange> pageRows[documentationPageCount] = {
    {{1, 1}, {3, 20}},
    {{10, 15}},
    {{1, 2}, {4, 22}},
    {{1, 4}, {6, 13}, {15, 22}},
    {{1, 8}},
    {{1, 1}, {3, 8}, {10, 10}, {12, 14}, {16, 22}},
    {{1, 4}, {6, 11}, {13, 23}},
    {{1, 12}},
    {{1, 1}, {3, 23}},
    {{1, 24}},
    {{1, 1}, {3, 18}},
    {{1, 1}, {3, 21}},
    {{1, 25}},
};

TEST(DocumentationPages, EveryLineFitsItsPage) {
    const auto& pages = documentationPages();
    for (int p = 0; p < documentationPageCount; ++p) {
        std::vector<int> rows;
        for (const DocLine& line : pages[p]) {
            // A limit of 79 leaves column 80 free on every row.
            EXPECT_LE(std::string_view(line.text).size(), 79u)
                << "page " << p + 1 << " row " << line.row;
            // One range that holds the row is enough. On page 4, for instance, row 13 passes and
            // row 14, between two ranges, fails.
            bool inside = false;
            for (const RowRange& r : pageRows[p])
                inside |= line.row >= r.first && line.row <= r.last;
            EXPECT_TRUE(inside) << "page " << p + 1 << " row " << line.row;
            rows.push_back(line.row);
        }
        // Sorted rows without equal neighbours are strictly rising, so no two lines share a row.
        // The sort check has to hold for this, since adjacent_find sees only duplicates that stand
        // side by side.
        EXPECT_TRUE(std::is_sorted(rows.begin(), rows.end())) << "page " << p + 1;
        EXPECT_EQ(std::adjacent_find(rows.begin(), rows.end()), rows.end()) << "page " << p + 1;
    }
}

// The guide opened from the main menu and paged `turns` times.
void openAt(Harness& h, int turns) {
    std::string keys = "<F1>";
    // The guide opens at page 1, so page n needs n - 1 turns.
    for (int i = 0; i < turns; ++i) keys += "<Space>";
    h.journey(keys, ScreenId::mainMenu);
}

TEST(DocumentationPages, HeadingsAndListsStandWhereTheyBelong) {
    struct Expect {
        int page, row;
        const char* text;
        ColorPair color;
    };
    const Expect expected[] = {
        {1, 1, "QUENDAL  Version 2.O", heading},
        {4, 6, "RECOMMENDED FIELD NAMES FOR MAINTENANCE FILES:", heading},
        {4, 7, "1) DATE WORK PERFORMED MM/DD/YY or YYMMDD", body},
        {4, 12, "6) SITE/WORK PERFORMED", body},
        {4, 13, "7) NUMERIC FIELD NOT USED", body},
        {4, 15, "RECOMMENDED FIELD NAMES FOR MAINTENANCE DUE FLAGGING:", heading},
        {4, 16, "1) DATE DONE MM/DD/YY or YYMMDD", body},
        {4, 17, "2) SITE OF WORK", body},
        {4, 21, "6) ACTION NEEDED", body},
        {4, 22, "7) DATE DUE YYMMDD", body},
        {5, 1, "RECOMMENDED FIELD NAMES FOR PURCHASE ORDERS", heading},
        {5, 2, "1) DATE OF P.O. MM/DD/YY or YYMMDD (MUST USE LEADING ZEROS FOR SORT)", body},
        {5, 3, "2) P.O. NUMBER (ANY COMBINATION OF LETTERS OR NUMBERS)", body},
        {5, 4, "3) NAME OR NUMBER OF DEPARTMENT CHARGED TO", body},
        {5, 5, "4) NAME OF VENDOR", body},
        {5, 6, "5) DESCRIPTION OF PURCHASES/PRICES", body},
        {5, 7, "6) DESCRIPTION OF PURCHASES/PRICES", body},
        {5, 8, "7) TOTAL AMOUNT OF P.O. $", body},
        {6, 1, "FILE NAMES AND DATA FILES:", heading},
        {6, 10, "SAMPLE EXTENSIONS FOR FICTICIOUS DEPARTMENTS:", heading},
        {6, 12, "     .LEG Legal Department", body},
        {6, 13, "     .DTO Downtown Office", body},
        {6, 14, "     .RAD Radio Maintenance", body},
        {7, 1, "SCANNING, SORTING, AND SEARCHING:", heading},
        {7, 6, "SCANNING ONE FILE:", heading},
        {7, 13, "SEARCHING:", heading},
        {9, 1, "TEST RUN FOR MAINTENANCE RECORDS:", heading},
        {11, 1, "PURCHASE ORDER RECORD KEEPING:", heading},
        {12, 1, "MAINTENANCE FLAGGING:", heading},
        {12, 10, "number: [F5], then N, asks for the new name with 1001-1012 as a reminder.", body},
    };
    for (const Expect& e : expected) {
        // A fresh harness for each line, because openAt always counts its turns from the main
        // menu.
        Harness h;
        openAt(h, e.page - 1);
        EXPECT_TRUE(h.shows(e.row, 1, e.text, e.color)) << "page " << e.page << " row " << e.row;
    }
    // Page 3 names the three uses on rows 10 to 12.
    Harness h;
    openAt(h, 2);
    // Only the wording is checked here, not the column it starts in.
    EXPECT_NE(h.at(10, 1, 80).find("Maintenance Records"), std::string::npos);
    EXPECT_NE(h.at(11, 1, 80).find("Maintenance Due Flagging"), std::string::npos);
    EXPECT_NE(h.at(12, 1, 80).find("Purchase Orders & Purchases"), std::string::npos);
    EXPECT_TRUE(h.colorAt(1, 1) == heading && h.colorAt(2, 1) == heading);
    EXPECT_TRUE(h.colorAt(4, 1) == body);
}

TEST(Documentation, TwelvePagersThenTheLastPage) {
    for (int turns = 0; turns < documentationPageCount; ++turns) {
        Harness h;
        openAt(h, turns);
        const bool last = turns == documentationPageCount - 1;
        // One comparison covers both sides: the pager must be there on every page but the last,
        // and must be missing on the last.
        EXPECT_EQ(h.shows(25, 1, pager, heading), !last) << "page " << turns + 1;
        if (last) {
            EXPECT_EQ(h.at(25, 1, 80), std::string(80, ' '));
        }
        // The pager is 76 characters long, so column 80 lies beyond it and keeps the body colour.
        EXPECT_TRUE(h.colorAt(25, 80) == body) << "page " << turns + 1;
        EXPECT_EQ(h.keys.beeps(), 0);
    }
}

TEST(Documentation, AnyKeyButEscTurnsThePage) {
    for (const char* key : {"<Space>", "<Enter>", "x", "1", "<F2>", "<Down>"}) {
        Harness h;
        h.journey(std::string("<F1>") + key, ScreenId::mainMenu);
        // Page 2 has its first line on row 10, so this text there means that the key turned
        // exactly one page.
        EXPECT_TRUE(h.shows(10, 1, "To keep a paper copy", body)) << key;
    }
}

TEST(Documentation, LeavesForTheMenuItCameFrom) {
    // From the first menu, Esc on page 1: the logo screen and the first menu.
    Harness first;
    first.journey("D<Esc>");
    EXPECT_EQ(first.at(4, 52, 22), " Load An Old File     ");
    Harness enter;
    // The second way in from the first menu: four rows down and Enter open the same guide as the D
    // key. Esc is pressed on page 2 this time.
    enter.journey("<Down><Down><Down><Down><Enter><Space><Esc>");
    EXPECT_EQ(enter.at(4, 52, 22), " Load An Old File     ");

    // From the main menu, with the file in memory untouched.
    Harness main;
    // The store is filled directly, without loading a file, so that a change made by the guide
    // would show in the name or the record.
    main.app.store.currentFileName = "8806.MMM";
    main.app.store.recordCount = 1;
    main.app.store.record(1).text[0] = "KEEP";
    main.journey("<F1><Space><Space><Esc>", ScreenId::mainMenu);
    EXPECT_EQ(main.at(8, 43, 22), "CURRENT FILE: 8806.MMM");
    EXPECT_EQ(main.app.store.record(1).text[0], "KEEP");
    // The pages use colours of their own; the menu must be back in the configured normal colour
    // after them.
    EXPECT_TRUE(main.colorAt(2, 43) == main.app.colors().normal);

    // Any key on the last page leaves as Esc would, and every opening
    // starts again at page 1.
    std::string keys = "D";
    // One turn fewer than there are pages ends on the last page, so the next key is the one that
    // leaves.
    for (int i = 0; i < documentationPageCount - 1; ++i) keys += "<Space>";
    Harness last;
    last.journey(keys + "q");
    EXPECT_EQ(last.at(4, 52, 22), " Load An Old File     ");
    Harness again;
    // The q leaves the last page for the first menu, where D opens the guide a second time; a
    // remembered page number would show here.
    again.journey(keys + "qD");
    EXPECT_TRUE(again.shows(1, 1, "QUENDAL  Version 2.O", heading));
}

}  // namespace
}  // namespace quendal::test
