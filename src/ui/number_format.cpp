#include "ui/number_format.h"

#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace quendal {

namespace {

// Sixteen digits hide the binary noise of a double: 0.1 + 0.2 comes out as .3. The same count sets
// where magnitudeText changes to the E form.
constexpr int significantDigits = 16;

// |value| rounded to 16 significant digits: the digits without trailing zeros
// and the decimal exponent of the first one (1234.5 gives "12345", 3).
struct Decimal {
    std::string digits;
    int exponent = 0;
};

// Needs a finite value: the digit loop stops at the 'e' of the printf text, and infinity or NaN
// would print none.
Decimal decimalOf(double magnitude) {
    char buf[64];
    // printf rounds correctly, and its exponent already reflects a carry out of
    // the sixteenth digit (9.9999999999999999e15 comes back as 1e16).
    std::snprintf(buf, sizeof buf, "%.*e", significantDigits - 1, magnitude);
    Decimal d;
    const char* p = buf;
    // Skips whatever stands between the digits, so the decimal point character does not matter.
    for (; *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9') d.digits += *p;
    // atoi takes the sign and the leading zeros, so "e-03" gives -3.
    d.exponent = std::atoi(p + 1);
    while (d.digits.size() > 1 && d.digits.back() == '0') d.digits.pop_back();
    return d;
}

std::string threeDigits(int n) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%03d", n);
    return buf;
}

// The item form of a positive finite value.
std::string magnitudeText(double magnitude) {
    const Decimal d = decimalOf(magnitude);
    const int e = d.exponent;
    if (e >= -1 && e < significantDigits) {
        std::string whole, fraction;
        if (e >= 0) {
            const auto wholeCount = static_cast<std::size_t>(e) + 1;
            whole = d.digits.substr(0, wholeCount);
            if (whole.size() < wholeCount) whole.append(wholeCount - whole.size(), '0');
            if (d.digits.size() > wholeCount) fraction = d.digits.substr(wholeCount);
        } else {
            fraction = d.digits;
        }
        if (!fraction.empty()) whole.append(".").append(fraction);
        return whole;
    }
    std::string out(1, d.digits[0]);
    if (d.digits.size() > 1) out.append(".").append(d.digits, 1);
    out += e < 0 ? "E-" : "E+";
    return out + threeDigits(std::abs(e));
}

struct PatternShape {
    int wholePositions = 0;  // "#" and "," before the point
    int decimals = 0;        // "#" after the point
    bool hasPoint = false;
    bool commas = false;
};

// Counts positions, with a comma taking one like a "#": "######,.##" gives 7 whole positions, 2
// decimals and grouping. Commas after the point and other characters are ignored.
PatternShape shapeOf(std::string_view pattern) {
    PatternShape s;
    for (char c : pattern) {
        if (c == '.') {
            s.hasPoint = true;
        } else if (c == '#' || c == ',') {
            if (s.hasPoint) {
                if (c == '#') ++s.decimals;
            } else {
                ++s.wholePositions;
                if (c == ',') s.commas = true;
            }
        }
    }
    return s;
}

// |value| * 10^decimals rounded half up on the first dropped digit of its
// 16-digit form, as a digit string.
std::string scaledDigits(double magnitude, int decimals) {
    if (magnitude == 0) return "0";
    const Decimal d = decimalOf(magnitude);
    // How many leading digits survive: 1234.5 with 2 decimals keeps 3 + 1 + 2 = 6, so "12345" is
    // padded to "123450". At 0 the first digit can still round up to 1 (0.5 without decimals);
    // below 0 the value is too small for that.
    const long kept = static_cast<long>(d.exponent) + 1 + decimals;
    if (kept < 0) return "0";
    std::string digits = d.digits;
    if (static_cast<std::size_t>(kept) >= digits.size()) {
        digits.append(static_cast<std::size_t>(kept) - digits.size(), '0');
        return digits;
    }
    // Rounds the decimal digits, not the binary value: 2.675 is stored slightly below itself, but
    // its 16-digit form is "2675", so two decimals give 2.68.
    const bool roundUp = digits[static_cast<std::size_t>(kept)] >= '5';
    digits.resize(static_cast<std::size_t>(kept));
    if (roundUp) {
        // Carries through the nines from the right; if there is nothing left to raise, a new digit
        // goes in front. 0.999 with 2 decimals keeps "99", which becomes "100", read later as
        // 1.00.
        std::size_t i = digits.size();
        while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
        if (i == 0)
            digits.insert(digits.begin(), '1');
        else
            ++digits[i - 1];
    }
    // Empty when no digit was kept and none rounded up, as for 0.4 without decimals.
    return digits.empty() ? "0" : digits;
}

std::string groupThousands(const std::string& whole) {
    std::string out;
    const std::size_t n = whole.size();
    for (std::size_t i = 0; i < n; ++i) {
        // A comma goes in wherever the digits still to come are a multiple of three: 1234567 gives
        // 1,234,567.
        if (i > 0 && (n - i) % 3 == 0) out += ',';
        out += whole[i];
    }
    return out;
}

}  // namespace

std::string numberItemText(double value) {
    // The comparison with 0 also catches negative zero, which therefore shows no sign.
    if (std::isnan(value) || value == 0) return "0";
    // Infinity becomes the largest finite double because decimalOf cannot take it.
    if (std::isinf(value)) value = value < 0 ? -DBL_MAX : DBL_MAX;
    const std::string digits = magnitudeText(std::fabs(value));
    return value < 0 ? "-" + digits : digits;
}

std::string plainNumber(double value) {
    const std::string item = numberItemText(value);
    return item[0] == '-' ? item + " " : " " + item + " ";
}

std::string formatPattern(double value, std::string_view pattern) {
    const PatternShape shape = shapeOf(pattern);
    // The width covers the sign and the grouping commas too: "#######.##" is 10 wide and holds
    // 9999999.99 but, with a minus, no more than 999999.99 in size.
    const int width = shape.wholePositions + (shape.hasPoint ? 1 + shape.decimals : 0);
    const auto overflow = [&] {
        std::string plain = plainNumber(value);
        if (plain[0] == ' ') plain.erase(0, 1);
        return "%" + plain;
    };
    if (!std::isfinite(value)) return overflow();

    std::string digits = scaledDigits(std::fabs(value), shape.decimals);
    const auto decimals = static_cast<std::size_t>(shape.decimals);
    // Ensures at least one digit before the point: 0.05 with 2 decimals arrives as "5" and becomes
    // "005", that is "0" and "05".
    if (digits.size() <= decimals) digits.insert(0, decimals + 1 - digits.size(), '0');
    std::string whole = digits.substr(0, digits.size() - decimals);
    const std::string fraction = digits.substr(digits.size() - decimals);
    const std::size_t firstNonZero = whole.find_first_not_of('0');
    whole = firstNonZero == std::string::npos ? "0" : whole.substr(firstNonZero);
    if (shape.commas) whole = groupThousands(whole);

    // A value that rounds to zero shows no sign.
    const bool negative = value < 0 && digits.find_first_not_of('0') != std::string::npos;
    const std::string tail = shape.hasPoint ? "." + fraction : "";
    std::string text = (negative ? "-" : "") + whole + tail;
    // The 0 before the point gives way when the field has no room for it.
    if (text.size() > static_cast<std::size_t>(width) && whole == "0" && shape.hasPoint)
        text = (negative ? "-" : "") + tail;
    // 12345678 in "#######.##" needs 11 places of 10 and gives "%12345678 ". The result is then
    // not held to the field width.
    if (text.size() > static_cast<std::size_t>(width)) return overflow();
    return std::string(static_cast<std::size_t>(width) - text.size(), ' ') + text;
}

std::string recordValueText(double value) {
    return " " + formatPattern(value, "#######.##");
}

double leadingNumber(std::string_view text) {
    std::size_t i = 0;
    const auto at = [&](std::size_t k) { return k < text.size() ? text[k] : '\0'; };
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    while (at(i) == ' ' || at(i) == '\t') ++i;
    bool negative = false;
    if (at(i) == '+' || at(i) == '-') negative = text[i++] == '-';

    std::string whole, fraction;
    while (isDigit(at(i))) whole += text[i++];
    if (at(i) == '.') {
        ++i;
        while (isDigit(at(i))) fraction += text[i++];
    }
    if (whole.empty() && fraction.empty()) return 0;

    long exponent = 0;
    const char marker = at(i);
    if (marker == 'E' || marker == 'e' || marker == 'D' || marker == 'd') {
        std::size_t k = i + 1;
        bool expNegative = false;
        if (at(k) == '+' || at(k) == '-') expNegative = text[k++] == '-';
        if (isDigit(at(k))) {
            while (isDigit(at(k))) {
                if (exponent < 100000) exponent = exponent * 10 + (text[k] - '0');
                ++k;
            }
            if (expNegative) exponent = -exponent;
        }
    }

    const std::string normal =
        (whole.empty() ? "0" : whole) + "." + fraction + "e" + std::to_string(exponent);
    double result = 0;
    const DecimalRead read = decimalValue(normal, result);
    if (read == DecimalRead::outOfRange) {
        // Too large or too small for a double: the nearest one that is.
        const std::size_t lead = whole.find_first_not_of('0');
        const std::size_t fractionLead = fraction.find_first_not_of('0');
        long magnitude = exponent;
        if (lead != std::string::npos)
            magnitude += static_cast<long>(whole.size() - lead);
        else if (fractionLead != std::string::npos)
            magnitude -= static_cast<long>(fractionLead);
        result = magnitude > 0 ? DBL_MAX : 0;
    } else if (read != DecimalRead::ok) {
        result = 0;
    }
    return negative ? -result : result;
}

// The C library's strtod rounds as correctly as from_chars, and the program
// has it anyway: from_chars for a double links in some 22 KB of tables and
// code. The form is checked here, so that strtod's wider one (blanks, signs,
// hexadecimal, "inf") never comes into it.
DecimalRead decimalValue(std::string_view text, double& value) {
    std::size_t i = 0;
    bool nonZero = false;
    // The mantissa's digits say whether the value is zero; the exponent's do not.
    enum class Part { mantissa, exponent };
    const auto digits = [&](Part part) {
        const std::size_t from = i;
        for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
            if (part == Part::mantissa && text[i] != '0') nonZero = true;
        return i - from;
    };
    std::size_t mantissa = digits(Part::mantissa);
    if (i < text.size() && text[i] == '.') {
        ++i;
        mantissa += digits(Part::mantissa);
    }
    if (mantissa == 0) return DecimalRead::invalid;
    if (i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        if (digits(Part::exponent) == 0) return DecimalRead::invalid;
    }
    if (i != text.size()) return DecimalRead::invalid;
    // strtod wants the text ended by a NUL; an item is short.
    char shortText[64];
    std::string longText;
    const char* terminated = shortText;
    if (text.size() < sizeof shortText) {
        text.copy(shortText, text.size());
        shortText[text.size()] = '\0';
    } else {
        longText = text;
        terminated = longText.c_str();
    }
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t{});
    const double read = strtod_l(terminated, nullptr, cLocale);
    if (std::isinf(read) || (read == 0 && nonZero)) return DecimalRead::outOfRange;
    value = read;
    return DecimalRead::ok;
}

}  // namespace quendal
