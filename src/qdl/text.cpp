#include "qdl/text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <utility>

#include "ui/console/cp437.h"

namespace quendal::qdl {

namespace {

std::string codePoint(char32_t c) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "U+%04X", unsigned(c));
    return buf;
}

}  // namespace

std::string cp437ToUtf8(std::string_view cp437) {
    std::string out;
    out.reserve(cp437.size());
    for (char ch : cp437) {
        const auto code = std::uint8_t(ch);
        if (code < 0x80)
            out += ch;
        else
            appendUtf8(out, cp437ToUnicode(code));
    }
    return out;
}

bool utf8ToCp437(std::string_view utf8, std::string& cp437, std::string& problem) {
    cp437.clear();
    std::size_t i = 0;
    for (std::size_t n = 1; i < utf8.size(); ++n) {
        char32_t c = 0;
        std::size_t used = 0;
        if (decodeUtf8(utf8.substr(i), c, used) != Utf8Step::ok) {
            problem = "not UTF-8 at character " + std::to_string(n);
            return false;
        }
        const auto code = unicodeToCp437(c);
        if (!code) {
            std::string shown;
            appendUtf8(shown, c);
            problem = "'" + shown + "' (" + codePoint(c) + ") at character " + std::to_string(n) +
                      " has no CP437 code";
            return false;
        }
        cp437 += char(*code);
        i += used;
    }
    return true;
}

void appendCsvField(std::string& out, std::string_view field) {
    if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
        out += field;
        return;
    }
    out += '"';
    for (char c : field) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

void appendJsonString(std::string& out, std::string_view utf8) {
    static constexpr std::pair<char, const char*> escapes[] = {
        {'"', "\\\""}, {'\\', "\\\\"}, {'\n', "\\n"}, {'\r', "\\r"},
        {'\t', "\\t"}, {'\b', "\\b"},  {'\f', "\\f"}};
    out += '"';
    for (char c : utf8) {
        const auto* e = std::find_if(std::begin(escapes), std::end(escapes),
                                     [c](const auto& pair) { return pair.first == c; });
        if (e != std::end(escapes)) {
            out += e->second;
        } else if (std::uint8_t(c) < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", unsigned(std::uint8_t(c)));
            out += buf;
        } else {
            out += c;
        }
    }
    out += '"';
}

std::string decimalNumber(double value) {
    if (value == 0 || !std::isfinite(value)) return "0";
    // The fewest digits that read back as exactly the value held: every digit
    // of a number the file holds to 15 significant digits, and never the
    // noise of a binary fraction (9.11, not 9.109999999999999).
    char buf[64];
    const auto [end, ec] =
        std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific);
    if (ec != std::errc()) return "0";
    const std::string item(buf, end);  // "9.11e+00"
    const std::string sign = value < 0 ? "-" : "";
    const std::size_t e = item.find('e');
    std::string digits = item.substr(0, e);
    if (const std::size_t point = digits.find('.'); point != std::string::npos)
        digits.erase(point, 1);
    const int exponent = std::stoi(item.substr(e + 1));
    if (exponent < -20 || exponent > 20)
        return sign + item.substr(0, e) + (exponent < 0 ? "E-" : "E+") +
               std::to_string(exponent < 0 ? -exponent : exponent);
    // d.ddd times ten to the exponent: the point stands after digit 1 + exponent.
    const int pointAt = 1 + exponent;
    if (pointAt <= 0) return sign + "0." + std::string(std::size_t(-pointAt), '0') + digits;
    if (std::size_t(pointAt) >= digits.size())
        return sign + digits + std::string(std::size_t(pointAt) - digits.size(), '0');
    return sign + digits.substr(0, std::size_t(pointAt)) + "." +
           digits.substr(std::size_t(pointAt));
}

}  // namespace quendal::qdl
