// The search's pure pieces: the name test, the walk's next file and last-file
// check, the sort's key order, the due tests and the report's printed text.
#include <gtest/gtest.h>

#include "search/due_report.h"
#include "search/search_loop.h"
#include "search/sort_file.h"
#include "store/due.h"
#include "store/file_sequence.h"

namespace quendal::test {
namespace {

// Takes the field array by value and moves it in, so a case can pass a braced list of texts. A
// call without a number gets 0, which is enough where the number plays no part.
Record recordOf(std::array<std::string, textFields> text, double number = 0) {
    Record r;
    r.text = std::move(text);
    r.number = number;
    return r;
}

// The match is a plain prefix test on the six text fields, byte for byte. Case and leading blanks
// count, so "blue" and " BLUE" both fail for BLU, and a name inside a field ("A BLUE DOOR") does
// not count. An empty name is a prefix of anything, even of a blank record.
TEST(NameTest, FieldsThatBeginWithTheName) {
    struct Case {
        const char* name;
        std::array<std::string, textFields> fields;
        bool matches;
    } cases[] = {
        {"BLU", {"BLUE", "", "", "", "", ""}, true},
        {"BLU", {"", "", "", "", "", "BLUERIDGE OFFICE"}, true},
        {"BLU", {"BL", "", "", "", "", ""}, false},
        {"BLU", {" BLUE", "", "", "", "", ""}, false},
        {"BLU", {"blue", "", "", "", "", ""}, false},
        {"BLU", {"A BLUE DOOR", "OAK", "", "", "", ""}, false},
        {"BLU", {"BLU", "", "", "", "", ""}, true},
        {"", {"", "", "", "", "", ""}, true},
        {"", {"ANYTHING", "", "", "", "", ""}, true},
        {"LONGER THAN ANY", {"LONGER", "THAN", "ANY", "", "", ""}, false},
        {"\x82T\x90", {"\x82T\x90S", "", "", "", "", ""}, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(matchesName(recordOf(c.fields), c.name), c.matches) << c.name;

    // Fifty characters is the most the name prompt takes. The 69-character field begins with all
    // fifty; the 49-character one is a single X short, so a comparison cut to the shorter length
    // would wrongly pass it.
    const std::string fifty(50, 'X');
    EXPECT_TRUE(matchesName(recordOf({"", "", std::string(69, 'X'), "", "", ""}), fifty));
    EXPECT_FALSE(matchesName(recordOf({std::string(49, 'X'), "", "", "", "", ""}), fifty));
    // The numeric field is never tested.
    EXPECT_FALSE(matchesName(recordOf({"", "", "", "", "", ""}, 12), "12"));
}

// The number is taken from the leading digits, four at most: 12345 gives 1234. The month is not
// simply the number modulo 100, since 88.MMM has number 88 but month 0. Neither is range-checked
// here, so months 13 and 34 come back as they stand and the walk has to deal with them.
TEST(Walk, FileNumberAndMonth) {
    struct Case {
        const char* name;
        int number, month;
    } cases[] = {
        {"8806.MMM", 8806, 6},
        {"1012.FFF", 1012, 12},
        {"0901.FFF", 901, 1},
        {"TEMPLATE.MMM", 0, 0},
        {"", 0, 0},
        {"88.MMM", 88, 0},
        {"12345.MMM", 1234, 34},
        {"8813.MMM", 8813, 13},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fileNumberOf(c.name), c.number) << c.name;
        EXPECT_EQ(monthOf(c.name), c.month) << c.name;
    }
}

// Month 12 rolls over to month 1 of the next year, a step of 89: 1012 becomes 1101 and 0912
// becomes 1001. The leading zeros must be kept, or 0902 would be looked for as 902. A name with no
// digits counts as 0, so its next file is 0001.
TEST(Walk, NextFileStepsTheMonth) {
    struct Case {
        const char* name;
        std::optional<std::string> next;
    } cases[] = {
        {"1010.FFF", "1011.FFF"},
        {"1011.FFF", "1012.FFF"},
        {"1012.FFF", "1101.FFF"},
        {"1101.FFF", "1102.FFF"},
        {"0912.FFF", "1001.FFF"},
        {"0901.FFF", "0902.FFF"},
        {"8806.MMM", "8807.MMM"},
        {"0000.MMM", "0001.MMM"},
        {"TEMPLATE.MMM", "0001.MMM"},
        // No month follows 9912 in four digits.
        {"9912.MMM", std::nullopt},
        {"9911.MMM", "9912.MMM"},
        // Months above 12 have no next file: the walk ends there.
        {"8813.MMM", std::nullopt},
        {"1099.FFF", std::nullopt},
        {"9999.FFF", std::nullopt},
    };
    // The extension goes in separately, cut after the dot, as the store keeps it in a field of its
    // own.
    for (const auto& c : cases) {
        const std::string name(c.name);
        EXPECT_EQ(nextWalkFile(name, name.substr(name.find('.') + 1)), c.next) << c.name;
    }
}

// An empty optional means the entry is refused and walkToTheEnd means no limit. Text that does not
// read as a number counts as 0, which also means no limit, so ABC is accepted while -5 is refused.
TEST(Walk, LastFileEntries) {
    // The file in memory is 8803; the current month is 8806 unless a case says.
    struct Case {
        // The last six cases override the current file or month. With file 8801 and month 2612,
        // 8806 is accepted although it is the larger number, and 8712 is refused because it lies
        // before the file in memory.
        const char* entry;
        std::optional<int> last;
        int current = 8803, month = 8806;
    } cases[] = {
        {"", walkToTheEnd},
        {"ABC", walkToTheEnd},
        {"0", walkToTheEnd},
        {"9999", walkToTheEnd},
        {"8803", 8803},
        {"8805", 8805},
        {"8806.MMM", 8806},
        {" 8804", 8804},
        {"8802", std::nullopt},  // before the file in memory
        {"8807", std::nullopt},  // after the current month
        {"-5", std::nullopt},
        {"8804.5", std::nullopt},  // no file has that number
        {"12345", std::nullopt},
        // Files of the last century, read in this one: 8806 is June 1988.
        {"8806", 8806, 8801, 2612},
        {"8813", 8813, 8801, 2612},
        {"8712", std::nullopt, 8801, 2612},
        {"2612", 2612, 2601, 2612},
        {"2701", std::nullopt, 2601, 2612},
        // A name with no digits is file number 0.
        {"8805", 8805, 0, 8806},
    };
    for (const auto& c : cases)
        EXPECT_EQ(acceptLastFile(c.entry, c.current, c.month), c.last)
            << '"' << c.entry << "\" from " << c.current << " in " << c.month;
}

// Codes must compare unsigned: with signed characters \x80 would be negative and sort before Z.
// Digits compare as text, so "10" comes before "9", and a key that is the start of another comes
// first. Equal keys are not less in either direction, which the stable order of the sort depends
// on.
TEST(Sort, KeysCompareAsUnsignedCodes) {
    struct Case {
        std::string a, b;
        bool less;
    } cases[] = {
        {"", "A", true},         {"A", "", false},           {"", "", false},
        {" Z", "0", true},       {"9", "A", true},           {"Z", "a", true},
        {"AB", "ABC", true},     {"ABC", "AB", false},       {"ABC", "ABC", false},
        {"9", "10", false},      {"10", "9", true},          {"Z", "\x80", true},
        {"\xE9", "\x80", false}, {"010289", "123188", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(keyLess(c.a, c.b), c.less) << '"' << c.a << "\" < \"" << c.b << '"';
}

// The exchange sort by adjacent pairs, as the reference for sortRecords.
void exchangeSort(RecordStore& s, int field) {
    const int n = s.recordCount;
    // Pass p brings the largest remaining key to position n - p + 1, so the inner loop can stop
    // one pair earlier each time. The swap needs a strictly smaller key on the right; equal keys
    // therefore never pass each other. With 0 or 1 records no pass runs. Fields count from 1, the
    // text array from 0.
    for (int p = 1; p <= n - 1; ++p)
        for (int j = 1; j <= n - p; ++j)
            if (keyLess(s.record(j + 1).text[field - 1], s.record(j).text[field - 1]))
                std::swap(s.record(j), s.record(j + 1));
}

TEST(Sort, SameOrderAsTheExchangeSortAndStable) {
    RecordStore s;
    const char* keys[] = {"B", "", "A", "B", "10", "9", " X", "a", "A", "", "AB", "B"};
    s.recordCount = int(std::size(keys));
    for (int i = 1; i <= s.recordCount; ++i) {
        s.record(i).text = {"", keys[i - 1], "", "", "", ""};
        s.record(i).text[5] = std::to_string(i);  // the original position
        s.record(i).number = i;
    }
    s.record(s.recordCount + 1).text[1] = "AAA";  // past the last record: untouched
    // Copied before either sort runs, so both start from the same unsorted records.
    RecordStore reference = s;
    sortRecords(s, 2);
    exchangeSort(reference, 2);
    for (int i = 1; i <= s.recordCount; ++i) {
        EXPECT_EQ(s.record(i).text, reference.record(i).text) << i;
        // The number is compared as well as the texts, because the whole record has to move and
        // not just its key.
        EXPECT_EQ(s.record(i).number, reference.record(i).number) << i;
    }
    std::string order;
    for (int i = 1; i <= s.recordCount; ++i) order += s.record(i).text[5] + ",";
    // By key this reads: the two empty ones (2, 10), " X" (7), "10" (5), "9" (6), the A's (3, 9),
    // "AB" (11), the B's (1, 4, 12) and "a" (8). Within equal keys the original positions still
    // rise.
    EXPECT_EQ(order, "2,10,7,5,6,3,9,11,1,4,12,8,");
    EXPECT_EQ(s.record(s.recordCount + 1).text[1], "AAA");

    // A field empty in every record leaves the order as it was.
    sortRecords(s, 4);
    for (int i = 1; i <= s.recordCount; ++i) EXPECT_EQ(s.record(i).text, reference.record(i).text);

    RecordStore two;
    two.recordCount = 2;
    two.record(1).text[0] = "B";
    two.record(2).text[0] = "A";
    sortRecords(two, 1);
    EXPECT_EQ(two.record(1).text[0], "A");
}

// With 890205 as today, a flag is due when it is above 0 and not later than today. Print-all has
// only the upper limit 991231, so 0 and negative flags pass it. Fractions are not cut off:
// 890205.5 is later than 890205 and not yet due.
TEST(Due, DueAndPrintAllTests) {
    struct Case {
        double flag;
        bool due, printAll;
    } cases[] = {
        {890205, true, true},    {890204, true, true},    {1, true, true},
        {250, true, true},       {0.5, true, true},       {890206, false, true},
        {991231, false, true},   {991232, false, false},  {0, false, true},
        {-890205, false, true},  {1000000, false, false}, {1e300, false, false},
        {890205.5, false, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isDue(c.flag, 890205), c.due) << c.flag;
        EXPECT_EQ(isPrintedByPrintAll(c.flag), c.printAll) << c.flag;
    }
}

TEST(DueReport, HeaderAndRecordBlock) {
    EXPECT_EQ(dueReportHeader(2, "06-15-1988", "FFF", "1001.FFF"),
              " \r\n"
              " \r\n"
              "      Page 2                MAINTENANCE DUE REPORT              06-15-1988\r\n"
              " \r\n"
              " \r\n"
              "DEPARTMENT= 'FFF'           FILE NAME= '1001.FFF'                      DATE DUE\r\n"
              " \r\n");
    // A block is a rule of 79 dashes and six field lines, seven lines in all. An empty field
    // prints as eight dashes. The first field is padded to 71 columns before the date: 8 + 63
    // here, 6 + 65 for 240115 below. A positive number has a blank where the minus would stand,
    // and a blank after it.
    const std::string dashes(79, '-');
    EXPECT_EQ(dueRecordBlock(recordOf({"", "", "", "", "", ""}, 250110)),
              dashes + "\r\n--------" + std::string(63, ' ') + " 250110 \r\n" +
                  "--------\r\n--------\r\n--------\r\n--------\r\n--------\r\n");
    EXPECT_EQ(dueRecordBlock(recordOf({"240115", "BLUERIDGE", "", "", "", "TAG"}, -5)),
              dashes + "\r\n240115" + std::string(65, ' ') + "-5 \r\n" +
                  "BLUERIDGE\r\n--------\r\n--------\r\n--------\r\nTAG\r\n");
    // A line reaching 80 characters is ended there; a field 1 longer than the
    // date column puts the date on the next line.
    const Record wide = recordOf({std::string(75, 'W'), "", "", "", "", ""}, 1);
    // Offset 81 skips the rule and its line end, 79 + 2. The 75 W's already pass column 71, so the
    // line ends and the date is padded from the start of a new one.
    EXPECT_EQ(dueRecordBlock(wide).substr(81, 75 + 2 + 71 + 5),
              std::string(75, 'W') + "\r\n" + std::string(71, ' ') + " 1 \r\n");
    // Both reasons for a line end meet here, the full 80 columns and the passed date column, yet a
    // single line end is written and no blank line appears.
    const Record eighty = recordOf({std::string(80, 'E'), "", "", "", "", ""}, 1);
    EXPECT_EQ(dueRecordBlock(eighty).substr(81, 80 + 2 + 71 + 5),
              std::string(80, 'E') + "\r\n" + std::string(71, ' ') + " 1 \r\n");
    // The 71 columns before the number leave room for nine characters, the blank and eight digits.
    // The line ends at 80 and the other eight digits go on the next one.
    const Record huge = recordOf({"X", "", "", "", "", ""}, 1234567890123456.0);
    EXPECT_EQ(dueRecordBlock(huge).substr(81, 80 + 2 + 9 + 2),
              "X" + std::string(70, ' ') + " 12345678" + "\r\n90123456 \r\n");
}

// The feeds are 58 less seven for each record block: 3 records give 58 - 21 = 37. With the seven
// header lines and the closing line end the page comes to 7 + 21 + 37 + 1 = 66 lines, whatever the
// number of records in these cases.
TEST(DueReport, LineFeedsAtTheEnd) {
    struct Case {
        int recordsOnPage, lineFeeds;
    } cases[] = {{3, 37}, {0, 58}, {7, 9}, {1, 51}};
    for (const auto& c : cases)
        EXPECT_EQ(dueReportEnd(c.recordsOnPage),
                  std::string(std::size_t(c.lineFeeds), '\n') + "\r\n")
            << c.recordsOnPage;
    EXPECT_EQ(duePageEnd(), " \r\n \r\n \r\n");
}

}  // namespace
}  // namespace quendal::test
