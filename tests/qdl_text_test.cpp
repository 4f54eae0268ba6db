// qdl's conversions: CP437 and UTF-8, CSV fields, JSON strings, numbers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <sstream>
#include <vector>

#include "qdl/csv.h"
#include "qdl/load.h"
#include "qdl/text.h"
#include "ui/console/cp437.h"

namespace quendal::qdl {
namespace {

// Each case runs both ways, so utf8ToCp437 has to give back the very bytes cp437ToUtf8 started
// from: 0x82 becomes C3 A9, and C3 A9 becomes 0x82 again.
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

// Places count from 1: two letters stand before the euro sign, so it is character 3. The overlong
// C0 AF would decode to '/' and ED A0 80 to U+D800 under a lenient decoder, so both must be
// refused as malformed before any search for a code.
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

// A comma, a quote, a CR or an LF brings on the quotes; an empty field or outer spaces do not.
// Inside quotes each quote is doubled, so the two around HI become four.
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

// The one-pass writers of CP437 fields give what converting first and then
// quoting or escaping gives: every code alone and among the bytes that matter.
TEST(QdlText, Cp437FieldsWrittenInOnePassAreTheConvertedFieldsWritten) {
    std::vector<std::string> fields = {
        "", "PLAIN", "A,B", "SAY \"HI\"", "\"", "\"\"", "CAF\x90, \"\xCD\xCD\"", "\x82\r\n\x82"};
    for (int code = 0; code < 256; ++code) {
        // The count-and-character constructor keeps code 0 as a string of one NUL byte; built from
        // a C string it would come out empty and go untested.
        const std::string c(1, char(code));
        for (const char* around : {"", ",", "\"", "\xFF", "x\\"})
            fields.push_back(around + c + "MIDDLE" + c + around);
        fields.push_back(c);
    }
    // A fixed seed gives the same fields on every run, so a field that fails can be met again.
    std::mt19937 random(437);
    for (int i = 0; i < 2000; ++i) {
        // Lengths run from 0 to 39, so empty fields come up here too. About one byte in four is
        // then drawn from the five that force quoting or escaping, which plain random bytes would
        // seldom hit side by side.
        std::string field(random() % 40, ' ');
        for (char& ch : field)
            ch = char(random() % 4 == 0 ? "\",\r\n\\"[random() % 5] : random() % 256);
        fields.push_back(field);
    }
    for (const std::string& field : fields) {
        // The code page's own table, a character at a time.
        std::string utf8;
        // The cast comes before the comparison because char may be signed: 0x82 would then be
        // -126, pass as below 0x80 and be copied raw. Codes below 0x80 go over unchanged, controls
        // included.
        for (char ch : field)
            if (std::uint8_t(ch) < 0x80)
                utf8 += ch;
            else
                appendUtf8(utf8, cp437ToUnicode(std::uint8_t(ch)));
        EXPECT_EQ(cp437ToUtf8(field), utf8);
        // Both strings start with something in them, so a writer that overwrote its output, or set
        // its opening quote at the front of the string instead of the front of the field, would
        // differ here.
        std::string csv = "x,", expectedCsv = "x,";
        appendCsvCp437Field(csv, field);
        appendCsvField(expectedCsv, utf8);
        EXPECT_EQ(csv, expectedCsv);
        std::string json = "[", expectedJson = "[";
        appendJsonCp437String(json, field);
        appendJsonString(expectedJson, utf8);
        EXPECT_EQ(json, expectedJson);
    }
}

TEST(QdlText, JsonStringsEscapeQuotesBackslashesAndControls) {
    std::string out;
    appendJsonString(out, "A\"B\\C\nD\r\tE\x01\xC3\xA9");
    EXPECT_EQ(out, "\"A\\\"B\\\\C\\nD\\r\\tE\\u0001\xC3\xA9\"");
}

// Exponents from -20 to 20 are written out in full and the rest take an E, which is why 1e20 and
// 1e21 stand side by side, and 1e-20 and 1e-21. Negative zero loses its sign.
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
        {9999999999999999., "10000000000000000"},  // the double nearest it
        {9999999999999998., "9999999999999998"},
        {9007199254740992., "9007199254740992"},  // 2^53
        {9007199254740994., "9007199254740994"},
        {4503599627370495.5, "4503599627370495.5"},  // 2^52 - 1/2
        {-18.75, "-18.75"},
        {2.675, "2.675"},
        {1.005, "1.005"},
        {0.15, "0.15"},
        {123.4567, "123.4567"},
        {0.00005, "0.00005"},
        {70368744177.66, "70368744177.66"},
        {1e20, "100000000000000000000"},
        {1e21, "1E+21"},
        {1e-20, "0.00000000000000000001"},
        {1e-21, "1E-21"},
        {5e-324, "5E-324"},  // the least there is
        {1.7976931348623157e308, "1.7976931348623157E+308"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(decimalNumber(c.value), c.text) << c.value;
        std::string out = "x";
        appendDecimalNumber(out, c.value);
        EXPECT_EQ(out, "x" + std::string(c.text));
    }
}

// The same rule written the slow and plain way: printf's correctly rounded
// digits at 1, 2 ... 17 places until they read back, the point then placed.
std::string plainDecimal(double value) {
    // Infinities and NaN are written as 0, and -0.0 compares equal to 0, so it ends here without a
    // sign. The code below can then count on a finite value with at least one digit that is not
    // zero.
    if (value == 0 || !std::isfinite(value)) return "0";
    char item[40];
    // For 373.8 the tries are 4e+02, 3.7e+02, 3.74e+02 and 3.738e+02, and the fourth reads back.
    // Seventeen digits are enough to tell any double from its neighbours, so the loop ends with a
    // text that reads back.
    for (int places = 1; places <= 17; ++places) {
        std::snprintf(item, sizeof item, "%.*e", places - 1, std::fabs(value));
        if (std::strtod(item, nullptr) == std::fabs(value)) break;
    }
    const std::string text = item, sign = value < 0 ? "-" : "";
    const std::size_t e = text.find('e');
    std::string mantissa = text.substr(0, e), digits;
    // printf keeps the zeros it was asked for; the fewest digits end without.
    if (mantissa.find('.') != std::string::npos)
        while (mantissa.back() == '0') mantissa.pop_back();
    if (mantissa.back() == '.') mantissa.pop_back();
    for (char c : mantissa)
        if (c != '.') digits += c;
    // The %e form always has an e, so the search above finds one. What follows it carries its own
    // sign, as in +02 or -05, and atoi reads that.
    const int exponent = std::atoi(text.c_str() + e + 1);
    // The mantissa keeps its point in this form, so -2.5e300 gives -2.5E+300. The exponent's sign
    // is in the E text already, hence the absolute value after it.
    if (exponent < -20 || exponent > 20)
        return sign + mantissa + (exponent < 0 ? "E-" : "E+") + std::to_string(std::abs(exponent));
    // This is how many digits stand before the point. 373.8 has the digits 3738 and exponent 2, so
    // the point comes after the third.
    const int pointAt = 1 + exponent;
    // With no digit before the point, zeros fill the gap after it: 0.0125 has exponent -2 and
    // pointAt -1, so one zero goes before 125. For 0.5 pointAt is 0 and none is added.
    if (pointAt <= 0) return sign + "0." + std::string(std::size_t(-pointAt), '0') + digits;
    // A whole number gets back the zeros its mantissa dropped: 250110 has the digits 25011 and
    // pointAt 6, so one zero follows. When the two are equal, as for 121, nothing is added and no
    // bare point is left at the end.
    if (std::size_t(pointAt) >= digits.size())
        return sign + digits + std::string(std::size_t(pointAt) - digits.size(), '0');
    return sign + digits.substr(0, std::size_t(pointAt)) + "." +
           digits.substr(std::size_t(pointAt));
}

// The export's numbers over what files hold and what lies near the edges of
// the quick ways: whole numbers below 2^53 and a few decimal places below 2^51.
TEST(QdlText, NumbersGiveTheSameDigitsAsThePlainRuleOverACorpus) {
    std::vector<double> corpus = {373.8, .5,    5E-002, 250110, 230110, 880106, 18.75, 121,
                                  1.22,  11.99, 0.01,   99.99,  1e16,   1e15,   1e-5,  123456.789};
    // Every number of the samples, the header's record counts among them.
    for (const auto& entry : std::filesystem::directory_iterator(QUENDAL_SAMPLES_DIR)) {
        // A fresh store for each file keeps one sample's records from showing up in the next one's
        // numbers.
        auto store = std::make_unique<RecordStore>();
        if (loadDataFileAt(entry.path(), *store).error != LoadError::none) continue;
        corpus.push_back(double(store->recordCount));
        // Records are numbered from 1 up to and including recordCount.
        for (int i = 1; i <= store->recordCount; ++i) corpus.push_back(store->record(i).number);
    }
    std::mt19937_64 random(437);
    for (int i = 0; i < 5000; ++i) {
        // The remainder is made signed before the subtraction, which would otherwise wrap round
        // for results below zero. The values run from -1000000.00 to 1000000.00.
        corpus.push_back(double(std::int64_t(random() % 200000001) - 100000000) / 100);  // cents
        corpus.push_back(double(std::int64_t(random() % 20000001) - 10000000) / 10000);
        // Shifting by 11 leaves 53 bits, which a double holds exactly, and dividing by 8 only
        // changes the exponent. No rounding creeps in, so the values really are eighths.
        corpus.push_back(double(random() >> 11) / 8);  // eighths below 2^50
        corpus.push_back(std::ldexp(double(random() >> 11), int(random() % 120) - 80));
        // Any 64 bits will do as a double, so subnormals, infinities and NaN can come up. Those
        // that are not finite must be written as 0, as plainDecimal does.
        std::uint64_t bits = random();
        double any;
        std::memcpy(&any, &bits, sizeof any);
        corpus.push_back(any);
    }
    for (double edge : {0x1p51, 0x1p52, 0x1p53}) {
        // Dividing by a power of ten finds the value that reaches the edge once it is scaled by
        // that power: 2^53 / 100 is 90071992547409.92. Forty steps toward zero then cover the
        // doubles just below it.
        for (double ten : {1., 10., 100., 1000., 10000.}) {
            double v = edge / ten;
            for (int step = 0; step < 40; ++step) {
                corpus.push_back(v);
                corpus.push_back(std::round(v * 100) / 100);
                v = std::nextafter(v, 0.0);
            }
        }
    }
    // Each value's neighbours, and the values at the rounding edges of cents.
    const std::size_t held = corpus.size();
    // The loop appends to the vector it reads, so it stops at the size taken beforehand; tested
    // against corpus.size() it would never end.
    for (std::size_t i = 0; i < held; ++i) {
        corpus.push_back(std::nextafter(corpus[i], INFINITY));
        corpus.push_back(std::nextafter(corpus[i], -INFINITY));
        corpus.push_back(-corpus[i]);
    }
    int wrong = 0;
    for (double v : corpus) {
        const std::string expected = plainDecimal(v);
        // The count goes up only on a mismatch, since && stops before it otherwise. Ten failures
        // at most are printed, while the check at the end reports the full number.
        if (decimalNumber(v) != expected && ++wrong <= 10)
            ADD_FAILURE() << std::hexfloat << v << ": " << decimalNumber(v) << ", not " << expected;
        // and it reads back as the very value
        if (std::isfinite(v) && std::strtod(decimalNumber(v).c_str(), nullptr) != v && v != 0 &&
            ++wrong <= 10)
            ADD_FAILURE() << decimalNumber(v) << " does not read back";
    }
    EXPECT_EQ(wrong, 0) << "of " << corpus.size();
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

// The reader takes its input a block at a time: whatever falls on a block's
// edge (CR LF, a doubled quote, a quoted line break) reads as it does whole.
TEST(QdlCsv, RowsReadTheSameWhereverTheBlocksOfInputEnd) {
    const std::string tail = "a;\"b\"\"c\";\"d\r\ne\"\r\nf;\"g\rh\"\r\r\n\n;\r\nlast";
    const std::vector<std::vector<std::string>> expected = {
        {"a", "b\"c", "d\r\ne"}, {"f", "g\rh"}, {"", ""}, {"last"}};
    const std::vector<std::size_t> lines = {2, 4, 8, 9};
    // The tail starts at offset pad, so offset 65536 moves from just before the first CR LF, at
    // pad 65538, to 24 bytes into the tail, at pad 65512, right after the closing quote of the
    // field with the lone CR. The range has to follow the reader's block size if that changes.
    for (std::size_t pad = 65536 - 24; pad <= 65536 + 2; ++pad) {
        const std::string text = std::string(pad - 2, 'x') + "\r\n" + tail;
        std::vector<CsvRow> rows;
        std::string problem;
        ASSERT_TRUE(readCsv(text, rows, problem, ';')) << pad << ": " << problem;
        ASSERT_EQ(rows.size(), expected.size() + 1) << pad;
        for (std::size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(rows[i + 1].fields, expected[i]) << pad;
            EXPECT_EQ(rows[i + 1].line, lines[i]) << pad;
        }
    }
}

// With ';' the text b,"c" is one unquoted field, so its quote is stray; with a tab, the comma
// after "a" is text following a closing quote. Both would be good rows if split at commas.
TEST(QdlCsv, TheDelimiterSplitsFieldsAndOthersAreText) {
    struct Case {
        char delimiter;
        std::string text;
        std::vector<std::string> fields;
        std::string problem;
    } cases[] = {
        {',', "a;b,\"c,d\"", {"a;b", "c,d"}, ""},
        {';', "a,b;\"c;d\"", {"a,b", "c;d"}, ""},
        {'\t', "a;b,\t\"c\td\"\t", {"a;b,", "c\td", ""}, ""},
        // quotes keep their rules whatever splits the fields
        {';', "a;b,\"c\"", {}, "line 1: a stray quote in field 2"},
        {'\t', "\"a\",b", {}, "line 1: a stray quote in field 1"},
    };
    for (const Case& c : cases) {
        std::vector<CsvRow> rows;
        std::string problem;
        EXPECT_EQ(readCsv(c.text, rows, problem, c.delimiter), c.problem.empty()) << c.text;
        EXPECT_EQ(problem, c.problem) << c.text;
        if (c.problem.empty()) {
            ASSERT_EQ(rows.size(), 1u);
            EXPECT_EQ(rows[0].fields, c.fields);
        }
    }
}

TEST(QdlCsv, ARowPastTheLimitIsRefusedWithoutReadingOn) {
    // The limit is for each row, not the whole input, so a,b is read first. The second row never
    // closes its quote, yet it is refused for its length, before the end of input is reached.
    std::istringstream in("a,b\r\n\"" + std::string(100, 'x') + "\r\n" + std::string(100, 'y'));
    CsvReader reader(in, ',', 64);
    CsvRow row;
    ASSERT_TRUE(reader.next(row));
    EXPECT_FALSE(reader.next(row));
    EXPECT_EQ(reader.problem(), "line 2: a row of more than 64 bytes");
    EXPECT_FALSE(reader.next(row));  // and it stays refused
    // Many empty fields are as long as their delimiters.
    std::istringstream commas(std::string(65, ','));
    CsvReader many(commas, ',', 64);
    EXPECT_FALSE(many.next(row));
    EXPECT_EQ(many.problem(), "line 1: a row of more than 64 bytes");
    // A row of exactly 64 bytes still passes, and its 64 delimiters make 65 empty fields.
    std::istringstream exact(std::string(64, ','));
    EXPECT_TRUE(CsvReader(exact, ',', 64).next(row));
    EXPECT_EQ(row.fields.size(), 65u);
}

// A stream that gives some bytes, then fails as a disk or a pipe can.
class FailingBuffer : public std::streambuf {
public:
    // The get area points into bytes_, so the string must not be changed or moved once this has
    // run.
    explicit FailingBuffer(std::string bytes) : bytes_(std::move(bytes)) {
        setg(bytes_.data(), bytes_.data(), bytes_.data() + bytes_.size());
    }

protected:
    // The stream calls this when the given bytes are used up. An istream catches the exception and
    // sets badbit, whereas returning end of file here would look like an ordinary end of input.
    int_type underflow() override { throw std::ios_base::failure("Input/output error"); }

private:
    std::string bytes_;
};

TEST(QdlCsv, AFailedReadIsNoEndOfInput) {
    // What came before the failure must not pass for a whole last row.
    for (const std::string& before :
         {std::string("a,b\r\nc,d"), std::string("a,b\r\n\"c,d"), std::string("a,b\r\n")}) {
        FailingBuffer buffer(before);
        std::istream in(&buffer);
        CsvReader reader(in);
        std::vector<CsvRow> rows;
        for (CsvRow row; reader.next(row);) rows.push_back(row);
        EXPECT_EQ(reader.problem(), "cannot be read") << before;
        // Whether a,b is handed out before the failure is left open, as the reader takes its input
        // in blocks. The cut-off c,d must not be, so more than one row is wrong.
        EXPECT_LE(rows.size(), 1u) << before;
    }
}

}  // namespace
}  // namespace quendal::qdl

namespace quendal::qdl {
namespace {

TEST(QdlText, VisibleTextShowsEveryControlAsCatDoes) {
    // A control is shown as ^ and the character 64 above it, so 0x1B becomes ^[, and 0x7F becomes
    // ^?. A byte outside valid UTF-8 gets M- and then its low seven bits by the same rule: 0xC3
    // gives M-C and 0x96 gives M-^V. The literals are split before 31m because a hex escape would
    // take in the digits after it.
    const struct {
        std::string in, shown;
    } cases[] = {
        {"PUMP \xC3\xA9 \xE2\x96\x91", "PUMP \xC3\xA9 \xE2\x96\x91"},  // UTF-8 letters stand
        {"\x1b]0;x\x07\x1b[2J", "^[]0;x^G^[[2J"},
        {"a\tb\r\n\x7f", "a^Ib^M^J^?"},
        {"\xC2\x9B"
         "31m",
         "M-^[31m"},  // a C1 control in UTF-8
        {"\x9B"
         "31m",
         "M-^[31m"},      // the same byte alone, no UTF-8
        {"\xC3", "M-C"},  // a sequence cut short
        {"\xFF\xE2\x96", "M-^?M-bM-^V"},
    };
    for (const auto& c : cases) EXPECT_EQ(visibleText(c.in), c.shown) << c.in;
}

}  // namespace
}  // namespace quendal::qdl
