/*
 * Checks the writer and reader of a format of comma-separated items on CRLF lines, where a text is
 * quoted and a number stands bare. Small tables give the input bytes and the reads expected of one
 * reader, which takes up each item where the last read stopped. A following "NEXT" item often
 * proves that a read stopped at the right place as well as returning the right value. The number
 * tests compare several ways of converting the same item bit for bit instead of listing results.
 * Fixed seeds drive the random inputs, and the last tests hold the in-place view to the same
 * values and offsets as the copying read.
 */
#include "store/item_syntax.h"

#include <gtest/gtest.h>

#include <bit>
#include <cerrno>
#include <cfloat>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <variant>
#include <vector>

#include "harness.h"
#include "ui/number_format.h"

namespace quendal {
namespace {

// The comma belongs between two items of one line, so the first item after endLine gets none.
// Blanks at either end of a text survive because they stand inside the quotes, and an empty text
// still writes its two quotes, which keeps it apart from a missing item.
TEST(ItemWriter, SeparatesItemsAndEndsLines) {
    ItemWriter w;
    w.text("A, B ");
    w.number(12.5);
    w.text("");
    w.number(0);
    w.endLine();
    w.text("  X");
    w.endLine();
    EXPECT_EQ(w.bytes(), "\"A, B \",12.5,\"\",0\r\n\"  X\"\r\n");
}

// A quote inside a text is written twice, and the reader has to tell such a pair from the closing
// quote. The values put quotes at the start, at the end, alone and before a comma; if the reader
// closed a text too early or too late, the read of "NEXT" would fail too.
TEST(ItemWriter, DoublesQuotesInsideATextAndReadsThemBack) {
    for (std::string_view value : {"A\"B", "\"", "\"\"", "\"EDGE\"", "", "X\"\","}) {
        ItemWriter w;
        w.text(value);
        w.text("NEXT");
        w.endLine();
        ItemReader r(w.bytes());
        EXPECT_EQ(r.text(), std::string(value)) << w.bytes();
        EXPECT_EQ(r.text(), "NEXT") << w.bytes();
        EXPECT_EQ(r.text(), std::nullopt);
    }
    // Without endLine the bytes hold no comma or line end after the item: the three characters A"B
    // become six bytes, two for the outer quotes and one for the doubled one.
    ItemWriter w;
    w.text("A\"B");
    EXPECT_EQ(w.bytes(), "\"A\"\"B\"");
}

// One expected read: a text, a number, or the end of the input before an item.
struct Text {
    // Empty means that the input ended before an item, which differs from an item that is an empty
    // text.
    std::optional<std::string> value;
};
struct Number {
    // Empty only at the end of the input; an item that is no number, such as AB, reads as 0
    // instead.
    std::optional<double> value;
};
using Read = std::variant<Text, Number>;
// The end is kept as two constants because the type held in the variant also chooses the call:
// this one asks text() for the end, the other asks number().
const Text textEnd{std::nullopt};
const Number numberEnd{std::nullopt};

// One input and the reads made on it in turn by a single reader, so a read that stops at the wrong
// byte also spoils those after it.
struct ReadCase {
    const char* what;
    // A std::string and not a char pointer, so that the case with NUL bytes keeps its full length.
    std::string input;
    std::vector<Read> reads;
};

// After a closing quote the reader passes blanks and one separator; any other character begins the
// next item, so "A"X gives A and then X. Extra LFs after a line end make no empty items, yet a
// line end where an item should begin ends an empty unquoted text. Blanks end a number but stay
// inside an unquoted text: " 1 2,3" is three numbers, while "AB C  " is one text.
TEST(ItemReader, FollowsTheReadingRules) {
    using namespace std::string_literals;
    const ReadCase cases[] = {
        {"blanks before items", "  \"AB\" ,  \"C\"\r\n", {Text{"AB"}, Text{"C"}, textEnd}},
        {"blanks and tabs after a closing quote", "\"A\" \t ,\"B\"", {Text{"A"}, Text{"B"}}},
        {"unquoted text keeps inner and trailing blanks",
         "  AB C  ,D\r\nE",
         {Text{"AB C  "}, Text{"D"}, Text{"E"}, textEnd}},
        {"lone CR, lone LF, extra LFs",
         "\"A\"\r\"B\"\n\"C\"\r\n\n\n\"D\"",
         {Text{"A"}, Text{"B"}, Text{"C"}, Text{"D"}, textEnd}},
        {"a character after the quote starts the next item",
         "\"A\"X,\"Y\"",
         {Text{"A"}, Text{"X"}, Text{"Y"}}},
        {"empty quoted text before a comma", "\"\",\"X\"", {Text{""}, Text{"X"}}},
        {"empty quoted text at a line end", "\"\"\r\n5", {Text{""}, Number{5}, numberEnd}},
        {"doubled quotes", "\"A\"\"B\",\"\"\"\"", {Text{"A\"B"}, Text{"\""}}},
        {"unclosed quote runs to the end", "\"ABC", {Text{"ABC"}, textEnd}},
        {"empty line as an unquoted text", "\r\n\"A\"", {Text{""}, Text{"A"}}},
        {"numbers", "12.5, 7 ,-3\r\n.5", {Number{12.5}, Number{7}, Number{-3}, Number{.5}}},
        {"a number ended by the end of the input", "42", {Number{42}, numberEnd}},
        {"not a number, empty number", "AB,,5", {Number{0}, Number{0}, Number{5}}},
        {"a blank ends a number", " 1 2,3", {Number{1}, Number{2}, Number{3}}},
        {"exponent form", "5E-002,1E+016", {Number{0.05}, Number{1e16}}},
        {"number then text", "5,\"X\"\r\n", {Number{5}, Text{"X"}, textEnd}},
        {"only blanks", "   ", {textEnd, numberEnd}},
        {"nothing", "", {numberEnd, textEnd}},
        {"NUL is an ordinary byte", "\"A\0B\",C\0"s, {Text{"A\0B"s}, Text{"C\0"s}, textEnd}},
    };
    for (const auto& c : cases) {
        ItemReader r(c.input);
        // Some cases read again after the end, by the other method, since the end must be reported
        // each time and to both.
        for (std::size_t i = 0; i < c.reads.size(); ++i) {
            if (const auto* t = std::get_if<Text>(&c.reads[i]))
                EXPECT_EQ(r.text(), t->value) << c.what << ", item " << i + 1;
            else
                EXPECT_EQ(r.number(), std::get<Number>(c.reads[i]).value)
                    << c.what << ", item " << i + 1;
        }
    }
}

TEST(ItemReader, BinaryInputAlwaysReachesTheEnd) {
    // The fixed seed makes the same byte strings on each run, so a failing round can be repeated.
    std::mt19937 random(1988);
    for (int round = 0; round < 50; ++round) {
        // Lengths run from 0 to 1999, so an empty input can occur too.
        std::string bytes(static_cast<std::size_t>(random() % 2000), '\0');
        for (char& b : bytes) b = static_cast<char>(random() % 256);
        ItemReader r(bytes);
        // Every read that finds an item moves on, so this ends well within
        // one read per byte.
        std::size_t reads = 0;
        bool more = true;
        // At most one item per byte and one read that finds the end are needed. The bound stops
        // the loop if the reader stands still, and more is then still true and fails the check
        // below.
        while (more && reads <= bytes.size() + 1) {
            // Reads 0, 3, 6 and so on ask for a number and the others for a text, so both methods
            // meet arbitrary bytes at arbitrary places.
            more = (reads % 3 == 0) ? r.number().has_value() : r.text().has_value();
            ++reads;
        }
        EXPECT_FALSE(more) << "round " << round;
    }
}

// Every unquoted item of a file in the item format, in order.
std::vector<std::string> unquotedItems(const std::string& bytes) {
    std::vector<std::string> items;
    ItemReader r(bytes);
    for (;;) {
        // The offset is taken before the read because text() returns the value without saying
        // whether it was quoted; the bytes after the leading blanks tell that.
        const std::size_t at = r.offset();
        std::size_t from = at;
        while (from < bytes.size() && bytes[from] == ' ') ++from;
        const bool quoted = from < bytes.size() && bytes[from] == '"';
        if (!r.text()) break;
        if (quoted) continue;
        // The reader's new offset lies past the separator, so the cut includes it and the loop
        // below takes it off. For "  12.5," from is 2, the cut is "12.5," and the item kept is
        // "12.5".
        std::string item = bytes.substr(from, r.offset() - from);
        while (!item.empty() && (item.back() == ',' || item.back() == '\r' || item.back() == '\n'))
            item.pop_back();
        items.push_back(item);
    }
    return items;
}

// What the C library makes of a number item, D read as E.
double strtodOf(std::string item, bool& inRange) {
    // strtod knows no D exponent and would stop there, reading 1D16 as 1. The item is passed by
    // value, so the caller's text keeps its D.
    for (char& c : item)
        if (c == 'D' || c == 'd') c = 'e';
    // strtod sets errno on a range error but does not clear it on success, so an old error would
    // otherwise make a good value look out of range.
    errno = 0;
    const double value = std::strtod(item.c_str(), nullptr);
    inRange = errno == 0;
    return value;
}

// Comparing bits tells -0 from 0, which == calls equal.
std::uint64_t bitsOf(double d) {
    return std::bit_cast<std::uint64_t>(d);
}

// The reader's value for an item is leadingNumber's, bit for bit, and so the
// C library's wherever that is in range; through readNumber too.
void expectSameValue(const std::string& item) {
    const double value = numberValue(item);
    EXPECT_EQ(bitsOf(value), bitsOf(leadingNumber(item))) << item;
    // strtod also takes forms outside this format, such as 0x10, which it reads as 16, and inf.
    // Only items that count as numbers here are therefore compared with it.
    if (isNumberItem(item)) {
        bool inRange = false;
        const double c = strtodOf(item, inRange);
        if (inRange) {
            EXPECT_EQ(bitsOf(value), bitsOf(c)) << item;
        }
    }
    // An empty item is the end of the input to a reader, so there is no value to compare and the
    // -1 is left out of the check.
    double read = -1;
    if (ItemReader(item).readNumber(read) != ItemStatus::pastEnd) {
        EXPECT_EQ(bitsOf(read), bitsOf(value)) << item;
    }
}

TEST(NumberValue, ReadsEveryNumberOfTheSamplesAsBefore) {
    std::size_t numbers = 0;
    for (const auto& entry : std::filesystem::directory_iterator(QUENDAL_SAMPLES_DIR)) {
        // The walk does not go down into subdirectories, and those are skipped because they cannot
        // be read as files.
        if (!entry.is_regular_file()) continue;
        for (const std::string& item : unquotedItems(test::readFile(entry.path()))) {
            expectSameValue(item);
            // The bool adds 1 for a number item and 0 for other unquoted text, which is compared
            // all the same.
            numbers += isNumberItem(item);
        }
    }
    EXPECT_GT(numbers, 50u);  // the corpus did hold numbers
}

// No expected values are listed: each item must only give the same bits by every route in
// expectSameValue. 9007199254740993 is 2^53 + 1, which a double cannot hold, so it tests rounding;
// 1.7976931348623159e308 lies just above the largest double, beside the one that still fits.
TEST(NumberValue, EdgeCasesReadAsBefore) {
    const char* const cases[] = {
        // plain, signed, points at either end, zeros
        "0",
        "-0",
        "+0",
        "0.0",
        "-0.0",
        ".5",
        "5.",
        "-.5",
        "+5.",
        "+.25",
        "007",
        "00.0100",
        "125.5",
        "-125.5",
        "1.25",
        "120",
        "99999999",
        "0.1",
        "0.2",
        "0.3",
        "2.675",
        "1.005",
        // the short way's bounds: 15 digits, 10^22, and just past them
        "999999999999999",
        "9999999999999999",
        "9007199254740993",
        "123456789012345.6",
        "0.0000000000000000000001",
        "0.00000000000000000000001",
        "1.0000000000000000000001",
        "9.999999999999999e15",
        "1234567890.12345",
        "12345678901234567890",
        // exponents of every marker and sign
        "5E-002",
        "1E+016",
        "1e16",
        "1D16",
        "1d-3",
        "-2.5D+3",
        "+7e0",
        "1E00000000000000000003",
        "1.7976931348623157e308",
        "1.7976931348623159e308",
        "1e309",
        "-1e400",
        "1e100001",
        "2.2250738585072014e-308",
        "4.9406564584124654e-324",
        "1e-330",
        "1e-400",
        "0e999999",
        "1e99999",
        "0.000000000000000000000000000000000000000000000000001e60",
        // long items, past the short buffer
        "3.14159265358979323846264338327950288419716939937510582097494459",
        "-0.000000000000000000000000000000000000000000000000000000000000000001",
        "100000000000000000000000000000000000000000000000000000000000000000000000",
        // not numbers: each reads as its leading number, or 0
        "",
        "-",
        "+",
        ".",
        "E5",
        "1E",
        "1E+",
        "1.2.3",
        "12AB",
        "1,5",
        "--1",
        "1e5x",
        "\t5",
        "0x10",
        "inf",
        "nan",
        "1 2",
        "5-",
        "1D",
        "D1",
        "-.e1",
    };
    for (const char* item : cases) expectSameValue(item);
}

TEST(NumberValue, RandomItemsReadAsBefore) {
    std::mt19937 random(8806);
    // One character of the given set, which must not be empty because its size is the divisor.
    const auto pick = [&](std::string_view from) { return from[random() % from.size()]; };
    for (int round = 0; round < 20000; ++round) {
        std::string item;
        if (random() % 4 == 0) item += pick("+-");
        // The count is drawn once, in the loop's initialiser, and is 0 to 21. With no digits here
        // or after the point, items such as "", "-" and "." arise as well.
        for (int n = static_cast<int>(random() % 22); n > 0; --n) item += pick("0123456789");
        if (random() % 2) {
            item += '.';
            for (int n = static_cast<int>(random() % 22); n > 0; --n) item += pick("0123456789");
        }
        if (random() % 3 == 0) {
            // The exponent may have no digits after its marker or sign, so unfinished forms such
            // as "1E+" are covered.
            item += pick("EeDd");
            if (random() % 2) item += pick("+-");
            for (int n = static_cast<int>(random() % 7); n > 0; --n) item += pick("0123456789");
        }
        // About one item in fifty gets a stray character; the + 1 lets it land after the last
        // character too, and an empty item can take one.
        if (random() % 50 == 0) item.insert(random() % (item.size() + 1), 1, pick("xE.+ "));
        expectSameValue(item);
    }
    // And every number this program writes.
    for (int round = 0; round < 20000; ++round) {
        // Any 64-bit pattern becomes a double, so huge, tiny and negative values all occur. The
        // cast comes before the shift to keep the upper half, and infinities and NaNs are passed
        // over next.
        double d = std::bit_cast<double>(std::uint64_t(random()) << 32 | random());
        if (!std::isfinite(d)) continue;
        // Odd rounds take amounts with two decimals instead, from 0 to 999999.99: a draw of
        // 1234567 gives 12345.67.
        if (round % 2) d = static_cast<double>(random() % 100000000) / 100;
        // This checks that all routes agree on the written text, not that the text gives d back.
        expectSameValue(numberItemText(d));
    }
}

TEST(ItemReader, LongTextsAndQuotesComeInWhole) {
    const std::string run(300, 'X');
    const std::string next = ",\"NEXT\"";
    // Each pair is the input and the text expected from it. In the third, the first of the three
    // opening quotes begins the text and the other two stand for one quote in it.
    const std::string cases[][2] = {
        {"\"" + run + "\"" + next, run},
        {"\"" + run + "\"\"" + run + "\"" + next, run + "\"" + run},
        {"\"\"\"" + run + "\"\"\"" + next, "\"" + run + "\""},
        {"\"A\"\"\"\"B\"" + next, "A\"\"B"},
        {"\"\"" + next, ""},
        {run + next, run},                  // unquoted
        {"\"" + run + "\"\"", run + "\""},  // unclosed, to the end
    };
    for (const auto& c : cases) {
        // Into a string that already holds more, as a reused field does.
        std::string into(500, 'Z');
        ItemReader r(c[0]);
        r.readText(into);
        EXPECT_EQ(into, c[1]) << c[0];
        // The unclosed text takes everything up to the end, so only the other cases have an item
        // left to read.
        if (c[0].ends_with(next)) {
            EXPECT_EQ(r.text(), "NEXT") << c[0];
        }
    }
}

// The closing quote is found sixteen bytes at a time, then eight: at every
// place within and across those, beside the bytes next to a quote's and
// bytes above 127, and however the text ends.
TEST(ItemReader, FindsTheClosingQuoteAtEveryPlace) {
    // Eight bytes, repeated to fill a text. ! and # are the codes on either side of the quote's
    // 0x22, 0xA2 is the quote with its top bit set and 0xDD is its complement, so a search that
    // compares several bytes at once with a faulty mask would stop at one of them.
    const std::string fill = "!#\x80\xA2\xDD\xFF\x01 ";
    const std::string ends[] = {",\"NEXT\"", "\r\n\"NEXT\"", "", " ,\"NEXT\""};
    // Lengths up to 40 span two blocks of sixteen and one of eight, with each remainder in
    // between.
    for (std::size_t n = 0; n <= 40; ++n) {
        std::string text;
        for (std::size_t i = 0; i < n; ++i) text += fill[i % fill.size()];
        for (const std::string& end : ends)
            for (const bool doubled : {false, true}) {
                // A doubled quote inside, at the n-th place, when asked.
                const std::string item = doubled ? text + "\"\"" + text : text;
                // The pair counts as one character: with n = 3 the item has 8 bytes between its
                // outer quotes and the value has 7.
                const std::string value = doubled ? text + "\"" + text : text;
                const std::string input = "\"" + item + "\"" + end;
                ItemReader r(input);
                std::string into = "OLD";
                ASSERT_EQ(r.readText(into), ItemStatus::ok) << n;
                EXPECT_EQ(into, value) << n << " " << doubled;
                if (!end.empty()) {
                    EXPECT_EQ(r.text(), "NEXT") << n;
                }
                // In place, where no quote is doubled.
                ItemReader view(input);
                std::string_view viewed;
                // A view can only point at bytes that stand in the input as they are, and a
                // doubled quote there is two bytes for one character, so viewText has to refuse
                // it.
                ASSERT_EQ(view.viewText(viewed), !doubled) << n;
                if (doubled) continue;
                EXPECT_EQ(viewed, value) << n;
                if (!end.empty()) {
                    EXPECT_EQ(view.text(), "NEXT") << n;
                }
            }
    }
}

// viewText reads what readText reads, to the same place, or nothing at all:
// it leaves a text to be unquoted, an unquoted one and an unclosed one to
// readText.
TEST(ItemReader, ViewsInPlaceWhatReadTextReads) {
    struct Case {
        std::string input;
        // Whether viewText takes the item itself or leaves it to readText.
        bool viewed;
    };
    const Case cases[] = {
        {"\"AB\",\"C\"", true},
        {"\"\",\"C\"", true},
        {"\"AB\"\r\n\n5", true},
        {"\"AB\"\r5", true},
        {"\"AB\"\n\n\n5", true},
        {"\"AB\" \t ,\"C\"", true},
        {"  \"AB\",\"C\"", true},
        {"\"AB\"X,\"C\"", true},
        {"\"AB\"", true},
        {"\"A\"\"B\",\"C\"", false},
        {"\"\"\"\",\"C\"", false},
        {"AB,\"C\"", false},
        {"  AB,\"C\"", false},
        {",\"C\"", false},
        {"\"ABC", false},
        {"   ", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        // Two readers on the same input, so that one read does not move the other and their
        // offsets can be compared.
        ItemReader read(c.input), view(c.input);
        std::string text;
        read.readText(text);
        // The old content shows whether a refused call wrote to its argument.
        std::string_view viewed = "OLD";
        ASSERT_EQ(view.viewText(viewed), c.viewed);
        if (!c.viewed) {
            // A refusal must not even pass the leading blanks, as in "  AB", so that readText can
            // start from the same place.
            EXPECT_EQ(view.offset(), 0u);
            EXPECT_EQ(viewed, "OLD");
            continue;
        }
        EXPECT_EQ(viewed, text);
        // Equal offsets mean that both calls treat the blanks and the separator after the closing
        // quote alike, and so can be mixed on one reader.
        EXPECT_EQ(view.offset(), read.offset());
        // The input's own bytes.
        EXPECT_TRUE(viewed.data() >= c.input.data() &&
                    viewed.data() + viewed.size() <= c.input.data() + c.input.size());
    }
}

}  // namespace
}  // namespace quendal
