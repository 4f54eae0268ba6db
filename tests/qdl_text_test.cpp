// qdl's conversions: CP437 and UTF-8, CSV fields, JSON strings, numbers.
#include <gtest/gtest.h>

#include "qdl/csv.h"
#include "qdl/text.h"

namespace quendal::qdl {
namespace {

TEST(QdlText, Cp437BecomesUtf8AndBack) {
    struct Case {
        std::string cp437, utf8;
    } cases[] = {
        {"PLAIN, TEXT", "PLAIN, TEXT"},
        {"\x82T\x90", "\xC3\xA9T\xC3\x89"},                        // é T É
        {"\xC9\xCD\xBB", "\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97"},  // ╔═╗
        {"\xE1\xFF", "\xC3\x9F\xC2\xA0"},                          // ß, no-break space
        {"A\tB", "A\tB"},  // controls are data, not the screen's symbols
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cp437ToUtf8(c.cp437), c.utf8);
        std::string back, problem;
        EXPECT_TRUE(utf8ToCp437(c.utf8, back, problem)) << problem;
        EXPECT_EQ(back, c.cp437);
    }
}

TEST(QdlText, Utf8WithoutACp437CodeOrMalformedIsRefusedWithItsPlace) {
    struct Case {
        std::string utf8, problem;
    } cases[] = {
        {"AB\xE2\x82\xAC", "'\xE2\x82\xAC' (U+20AC) at character 3 has no CP437 code"},
        {"\xF0\x9F\x98\x80", "'\xF0\x9F\x98\x80' (U+1F600) at character 1 has no CP437 code"},
        {"A\xE9", "not UTF-8 at character 2"},         // Latin-1, not UTF-8
        {"A\xC3", "not UTF-8 at character 2"},         // cut short
        {"\xC0\xAF", "not UTF-8 at character 1"},      // overlong
        {"\xED\xA0\x80", "not UTF-8 at character 1"},  // a surrogate
    };
    for (const Case& c : cases) {
        std::string out, problem;
        EXPECT_FALSE(utf8ToCp437(c.utf8, out, problem)) << c.utf8;
        EXPECT_EQ(problem, c.problem);
    }
}

TEST(QdlText, CsvFieldsAreQuotedOnlyWhenTheyMustBe) {
    struct Case {
        std::string field, written;
    } cases[] = {
        {"", ""},
        {"PLAIN TEXT", "PLAIN TEXT"},
        {" LEADING AND TRAILING ", " LEADING AND TRAILING "},
        {"A,B", "\"A,B\""},
        {"SAY \"HI\"", "\"SAY \"\"HI\"\"\""},
        {"TWO\r\nLINES", "\"TWO\r\nLINES\""},
        {"LF\n", "\"LF\n\""},
    };
    for (const Case& c : cases) {
        std::string out;
        appendCsvField(out, c.field);
        EXPECT_EQ(out, c.written);
    }
}

TEST(QdlText, JsonStringsEscapeQuotesBackslashesAndControls) {
    std::string out;
    appendJsonString(out, "A\"B\\C\nD\r\tE\x01\xC3\xA9");
    EXPECT_EQ(out, "\"A\\\"B\\\\C\\nD\\r\\tE\\u0001\xC3\xA9\"");
}

TEST(QdlText, NumbersAreTheExactValueInTheFewestDigitsAsADecimalOthersRead) {
    struct Case {
        double value;
        const char* text;
    } cases[] = {
        {0, "0"},
        {125.5, "125.5"},
        {.5, "0.5"},
        {-.25, "-0.25"},
        {.05, "0.05"},
        {.0125, "0.0125"},
        {-.0125, "-0.0125"},
        {1e16, "10000000000000000"},
        {1.5e17, "150000000000000000"},
        {1234567890123456, "1234567890123456"},
        {1e-30, "1E-30"},
        {-2.5e300, "-2.5E+300"},
        {250110, "250110"},
        {373.8, "373.8"},
        {0.1, "0.1"},
        {9.11, "9.11"},  // not the 9.109999999999999 of 16 digits
        {0.1 + 0.2, "0.30000000000000004"},
        {-0.0, "0"},
    };
    for (const Case& c : cases) EXPECT_EQ(decimalNumber(c.value), c.text) << c.value;
}

TEST(QdlCsv, ReadsQuotedFieldsLineEndsAndLineNumbers) {
    const std::string text =
        "\xEF\xBB\xBFNAME,\"A, B\",\"SAY \"\"HI\"\"\"\r\n"
        "\r\n"
        "1,\"TWO\nLINES\",\r"
        "x,,\"\"\n"
        "last,row,no end";
    std::vector<CsvRow> rows;
    std::string problem;
    ASSERT_TRUE(readCsv(text, rows, problem)) << problem;
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].line, 1u);
    EXPECT_EQ(rows[0].fields, (std::vector<std::string>{"NAME", "A, B", "SAY \"HI\""}));
    EXPECT_EQ(rows[1].line, 3u);
    EXPECT_EQ(rows[1].fields, (std::vector<std::string>{"1", "TWO\nLINES", ""}));
    EXPECT_EQ(rows[2].line, 5u);
    EXPECT_EQ(rows[2].fields, (std::vector<std::string>{"x", "", ""}));
    EXPECT_EQ(rows[3].line, 6u);
    EXPECT_EQ(rows[3].fields, (std::vector<std::string>{"last", "row", "no end"}));
}

TEST(QdlCsv, StrayAndUnclosedQuotesAreRefusedWithTheLine) {
    struct Case {
        std::string text, problem;
    } cases[] = {
        {"a,b\r\nc,d\"e\r\n", "line 2: a stray quote in field 2"},
        {"a,b\r\n\"c\"d,e\r\n", "line 2: a stray quote in field 1"},
        {"a\n\"b\nc\nd", "line 2: the input ends inside the quoted field 1"},
    };
    for (const Case& c : cases) {
        std::vector<CsvRow> rows;
        std::string problem;
        EXPECT_FALSE(readCsv(c.text, rows, problem)) << c.text;
        EXPECT_EQ(problem, c.problem);
    }
}

}  // namespace
}  // namespace quendal::qdl
