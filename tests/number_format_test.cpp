/*
 * Checks, against tables of exact results, how doubles are written as text, with or without a
 * field pattern, and how text is read back into doubles. The writing tests compare whole strings,
 * so blanks, signs and exponent digits all count. Reading is tested at two levels: a lenient
 * reader that takes the number at the start of a text, and a strict one that must agree bit for
 * bit with std::from_chars. The strict tests share one helper, fed first with chosen edge cases
 * and then with random texts. The tests keep no common state and can run in any order.
 */
#include "ui/number_format.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstring>
#include <random>
#include <string>

namespace quendal {
namespace {

struct Written {
    double value;
    const char* text;
};

// The point form keeps no 0 before the point and turns to the E form where 16 digits would not
// hold the value: 0.0125 takes three digits but is still written 1.25E-002, while 0.1 stays .1.
// The exponent has a sign and at least three digits. Negative zero and NaN both come out as a bare
// 0.
TEST(NumberItemText, WritesTheItemForms) {
    const Written cases[] = {
        {0, "0"},
        {-0.0, "0"},
        {0.5, ".5"},
        {-0.25, "-.25"},
        {0.1, ".1"},
        {0.05, "5E-002"},
        {0.0125, "1.25E-002"},
        {0.099, "9.9E-002"},
        {-1e-5, "-1E-005"},
        {12.5, "12.5"},
        {125.5, "125.5"},
        {100, "100"},
        {-3, "-3"},
        {890205, "890205"},
        {1e15, "1000000000000000"},
        {9999999999999998.0, "9999999999999998"},
        {1e16, "1E+016"},
        {9.9999999999999999e15, "1E+016"},
        {1e300, "1E+300"},
        {1e-300, "1E-300"},
        {5e-324, "4.940656458412465E-324"},
        // Rounded to 16 significant digits.
        {0.1 + 0.2, ".3"},
        {1.0 / 3, ".3333333333333333"},
        {2.0 / 3, ".6666666666666666"},
        {0.7 / 3, ".2333333333333333"},
        {123.45678901234567, "123.4567890123457"},
        {123456789012345678.0, "1.234567890123457E+017"},
        // Held as 9.99999999999999955e-07 and 9.99999999999999983e+23: the
        // rounding carries into a new digit and the exponent follows.
        {1e-6, "1E-006"},
        {-1e24, "-1E+024"},
        {1e23, "9.999999999999999E+022"},
        {NAN, "0"},
    };
    for (const auto& c : cases) EXPECT_EQ(numberItemText(c.value), c.text) << c.value;
}

// Holds only for values that 16 significant digits identify. The sum 0.1 + 0.2 is written .3 and
// would read back as a different double, so such values don't belong in this list.
TEST(NumberItemText, ReadsBackAsTheSameValue) {
    for (double v : {0.05, 125.5, 0.1, -0.25, 123456.789, 1e-10, 890205.0, 1e16, 0.0125})
        EXPECT_EQ(leadingNumber(numberItemText(v)), v) << v;
}

// The first column is the sign's, blank for zero and above, and one blank always follows. The
// digits are those of the item form: -0.05 gives -5E-002 and then the blank.
TEST(PlainNumber, BlankOrMinusThenDigitsThenBlank) {
    const Written cases[] = {
        {5, " 5 "}, {-3, "-3 "}, {0, " 0 "}, {0.5, " .5 "}, {-0.05, "-5E-002 "}, {120, " 120 "},
    };
    for (const auto& c : cases) EXPECT_EQ(plainNumber(c.value), c.text) << c.value;
}

// The pattern's length is the field's width: #######.## is ten characters, so 1234.5 gets three
// blanks before 1234.50. A comma before the point asks for grouping by thousands and takes up a
// place of its own.
struct Patterned {
    double value;
    const char* pattern;
    const char* text;
};

// The fit is judged after rounding: 999.5 becomes 1000, which fills #### but overflows ###. A
// value that doesn't fit is written whole, unrounded, between a % and a blank. The sign needs a
// place too, so -1234567.00, eleven characters, overflows a field of ten that 1234567.89 just
// fills. A negative value that rounds to zero loses its sign.
TEST(FormatPattern, RoundsAndAlignsInTheField) {
    const Patterned cases[] = {
        {1234.5, "#######.##", "   1234.50"},
        {1234.5, "######,.##", "  1,234.50"},
        {1234567.5, "######,.##", "%1234567.5 "},
        {123456.5, "######,.##", "123,456.50"},
        {0.5, "#######.##", "      0.50"},
        {0, "#######.##", "      0.00"},
        {-12.345, "#######.##", "    -12.35"},
        {-1234567, "#######.##", "%-1234567 "},
        {-123456, "#######.##", "-123456.00"},
        {1234567.891, "#######.##", "1234567.89"},
        {123456789, "#####.##", "%123456789 "},
        // Rounding half up on the first dropped digit of the written form:
        // 2.675 is held as 2.67499999..., but written as 2.675.
        {2.675, "#.##", "2.68"},
        {0.005, "#.##", "0.01"},
        {0.004, "#.##", "0.00"},
        {-0.001, "#.##", "0.00"},
        {999999.995, "######.##", "%999999.995 "},  // 1000000.00
        {9999999.995, "#######.##", "9999999.99"},  // written 9999999.994999999
        {999.5, "####", "1000"},
        {999.5, "###", "%999.5 "},
        {1e20, "#######.##", "%1E+020 "},
        // No room for the 0 before the point: it gives way.
        {0.5, ".##", ".50"},
        {-0.5, "#.##", "-.50"},
        {1234.5, "####", "1235"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatPattern(c.value, c.pattern), c.text) << c.value << " in " << c.pattern;
}

struct Leading {
    const char* text;
    double value;
};

// Blanks and tabs before the number are skipped, and reading stops at the first character that
// can't continue it. D serves as an exponent letter like E, and an exponent without digits is
// dropped, so 1E+ reads as 1. Too large a value is held at DBL_MAX with its sign, too small a one
// becomes 0, and zero digits stay 0 whatever the exponent.
TEST(LeadingNumber, TakesTheNumberAtTheStart) {
    const Leading cases[] = {
        {"12AB", 12},
        {"AB", 0},
        {"", 0},
        {"  -3.5", -3.5},
        {"+.5", 0.5},
        {"1E3", 1000},
        {"1d2", 100},
        {"1E", 1},
        {"1E+", 1},
        {".", 0},
        {"-", 0},
        {"12 34", 12},
        {"5E-002", 0.05},
        {"007", 7},
        {"\t8", 8},
        {"1.25E-002", 0.0125},
        {"1E999", DBL_MAX},
        {"-1E999", -DBL_MAX},
        {"1E-999", 0},
        {"0.000E999999", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(leadingNumber(c.text), c.value) << '"' << c.text << '"';
}

// decimalValue stands in for from_chars: the same value to the bit, and the
// same refusal where from_chars finds the value out of range.
void expectAsFromChars(const std::string& text) {
    double expected = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), expected);
    // The whole text must be taken, or the two readers would be compared on different inputs.
    // ASSERT returns from this helper only, so a caller's loop goes on to its next text.
    ASSERT_EQ(end, text.data() + text.size()) << text;
    // The callers pass no signed text, so a result left at -1 can't be mistaken for a right
    // answer.
    double value = -1;
    const DecimalRead read = decimalValue(text, value);
    if (ec == std::errc::result_out_of_range) {
        EXPECT_EQ(read, DecimalRead::outOfRange) << text;
        return;
    }
    ASSERT_EQ(ec, std::errc()) << text;
    ASSERT_EQ(read, DecimalRead::ok) << text;
    // Comparing bytes also tells 0.0 from -0.0, which == would treat as equal.
    EXPECT_EQ(std::memcmp(&value, &expected, sizeof value), 0)
        << text << ": " << value << " and " << expected;
}

TEST(DecimalValue, ReadsAsFromCharsAtTheEdges) {
    // In the halfway cases 9007199254740993 lies between ...992 and ...994 and reads as ...992,
    // while ...995 goes up to ...996.
    const char* const cases[] = {
        "0",
        "5",
        "1.",
        ".5",
        "007",
        "0.000",
        "1e5",
        "1E+5",
        "1e-5",
        "5E-002",
        // Halfway between two doubles: to the even one.
        "9007199254740993",
        "9007199254740995",
        // About the smallest normal, the subnormals and the underflow to 0.
        "2.2250738585072011e-308",
        "2.2250738585072014e-308",
        "4.9406564584124654e-324",
        "2.4703282292062328e-324",
        "2.4703282292062327e-324",
        "1e-400",
        "0e-999999",
        "0.0000000000000000000000001e-300",
        // About the largest, and the overflow.
        "1.7976931348623157e308",
        "1.7976931348623158e308",
        "1.7976931348623159e308",
        "1e309",
        "0.1e310",
        "1000000000000000000000000e284",
        "0.000E999999",
        // More digits than a double holds, past from_chars's own limit.
        "123456789012345678901234567890",
        "0.30000000000000000000000000000000000000000000000000000000000000000000001",
    };
    for (const char* text : cases) expectAsFromChars(text);
    // The digits alone are far beyond the largest double, and only the exponent brings the value
    // back to just under 1. A reader that converts digits and exponent separately would overflow
    // here.
    expectAsFromChars(std::string(800, '9') + "e-800");
    expectAsFromChars("1." + std::string(900, '0') + "1");
}

TEST(DecimalValue, ReadsAsFromCharsOverRandomNumbers) {
    // The fixed seed gives the same texts on every run, so a failure can be repeated.
    std::mt19937 random(22);
    // Gives 0 to n - 1; n must be above 0.
    const auto below = [&](int n) { return static_cast<int>(random() % unsigned(n)); };
    for (int round = 0; round < 20000; ++round) {
        std::string text;
        const int digits = 1 + below(25);
        // Runs from -1 to digits. At 0 the text starts with the point; at digits the loop below
        // never reaches it, so that also means no point, and a form such as 5. comes only from the
        // edge cases.
        const int point = below(digits + 2) - 1;  // -1: none
        for (int k = 0; k < digits; ++k) {
            if (k == point) text += '.';
            text += static_cast<char>('0' + below(10));
        }
        if (below(3) > 0) {
            text += below(2) ? 'e' : 'E';
            if (const int sign = below(3); sign > 0) text += sign == 1 ? '+' : '-';
            // Exponents up to 699 go well past the range of a double in both directions, so
            // refusals are compared as well as values.
            text += std::to_string(below(700));
        }
        expectAsFromChars(text);
    }
}

TEST(DecimalValue, RefusesAnythingButTheDecimalForm) {
    // from_chars takes some of these, and strtod most: the callers never
    // give them, and none may come out as a number.
    const char* const cases[] = {
        "",   ".",    "e5",  "1e",  "1e+",  "+1",  "-1",  " 1",
        "1 ", "0x10", "inf", "nan", "1.5.", "1d5", "1,5", "1e5.5",
    };
    for (const char* text : cases) {
        // Starts at a value none of the texts spells, to show that a refusal leaves the caller's
        // variable untouched.
        double value = 7;
        EXPECT_EQ(decimalValue(text, value), DecimalRead::invalid) << '"' << text << '"';
        EXPECT_EQ(value, 7) << '"' << text << '"';
    }
}

}  // namespace
}  // namespace quendal
