#include "qdl/text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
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

// The UTF-8 of each code; every CP437 glyph lies in the BMP, so three bytes
// at most.
struct Utf8Of {
    char bytes[3];
    std::uint8_t size;
};

const std::array<Utf8Of, 256> utf8Of = [] {
    std::array<Utf8Of, 256> table{};
    for (int code = 0; code < 256; ++code) {
        std::string s;
        if (code < 0x80)
            s += char(code);
        else
            appendUtf8(s, cp437ToUnicode(std::uint8_t(code)));
        table[std::size_t(code)].size = std::uint8_t(std::min<std::size_t>(s.size(), 3));
        std::copy_n(s.begin(), table[std::size_t(code)].size, table[std::size_t(code)].bytes);
    }
    return table;
}();

// What each byte asks of a CSV field: quotes, or more than itself in UTF-8.
constexpr std::uint8_t csvQuote = 1, csvNotAscii = 2;
constexpr std::array<std::uint8_t, 256> csvKind = [] {
    std::array<std::uint8_t, 256> kind{};
    for (char c : {',', '"', '\r', '\n'}) kind[std::uint8_t(c)] = csvQuote;
    for (std::size_t code = 0x80; code < 256; ++code) kind[code] = csvNotAscii;
    return kind;
}();

// The escape of each ASCII byte in a JSON string; empty when it stands as it is.
const std::array<std::string, 128> jsonEscape = [] {
    std::array<std::string, 128> escape{};
    for (unsigned c = 0; c < 0x20; ++c) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "\\u%04x", c);
        escape[c] = buf;
    }
    static constexpr std::pair<char, const char*> named[] = {
        {'"', "\\\""}, {'\\', "\\\\"}, {'\n', "\\n"}, {'\r', "\\r"},
        {'\t', "\\t"}, {'\b', "\\b"},  {'\f', "\\f"}};
    for (const auto& [c, text] : named) escape[static_cast<unsigned char>(c)] = text;
    return escape;
}();

// What the bytes of a string from 128 up are.
enum class Bytes { utf8, cp437 };

// JSON string bytes; from CP437, bytes from 128 up are written as UTF-8.
void appendJsonBytes(std::string& out, std::string_view s, Bytes bytes) {
    const bool cp437 = bytes == Bytes::cp437;
    out += '"';
    const char* p = s.data();
    const char* const end = p + s.size();
    while (p != end) {
        const char* plain = p;
        while (plain != end &&
               (std::uint8_t(*plain) >= 0x80 ? !cp437 : jsonEscape[std::uint8_t(*plain)].empty()))
            ++plain;
        out.append(p, std::size_t(plain - p));
        if (plain == end) break;
        const auto code = std::uint8_t(*plain);
        if (code < 0x80)
            out += jsonEscape[code];
        else
            out.append(utf8Of[code].bytes, utf8Of[code].size);
        p = plain + 1;
    }
    out += '"';
}

}  // namespace

void appendCp437AsUtf8(std::string& out, std::string_view cp437) {
    const char* p = cp437.data();
    const char* const end = p + cp437.size();
    while (p != end) {
        // A run of ASCII goes across as it is, in one copy.
        const char* ascii = p;
        while (ascii != end && std::uint8_t(*ascii) < 0x80) ++ascii;
        out.append(p, std::size_t(ascii - p));
        if (ascii == end) break;
        const Utf8Of& u = utf8Of[std::uint8_t(*ascii)];
        out.append(u.bytes, u.size);
        p = ascii + 1;
    }
}

std::string cp437ToUtf8(std::string_view cp437) {
    std::string out;
    out.reserve(cp437.size());
    appendCp437AsUtf8(out, cp437);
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

void appendCsvField(std::string& out, std::string_view field, bool quoted) {
    if (!quoted && field.find_first_of(",\"\r\n") == std::string_view::npos) {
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

char* writeCsvCp437Field(char* p, std::string_view cp437, bool alwaysQuoted) {
    std::uint8_t seen = 0;
    for (char c : cp437) seen |= csvKind[std::uint8_t(c)];
    if (seen == 0 && !alwaysQuoted) {
        std::memcpy(p, cp437.data(), cp437.size());
        return p + cp437.size();
    }
    const bool quoted = alwaysQuoted || (seen & csvQuote);
    if (quoted) *p++ = '"';
    for (char c : cp437) {
        const auto code = std::uint8_t(c);
        if (code < 0x80) {
            if (c == '"') *p++ = '"';
            *p++ = c;
        } else {
            // All three bytes, whatever the size: the room is there.
            std::memcpy(p, utf8Of[code].bytes, 3);
            p += utf8Of[code].size;
        }
    }
    if (quoted) *p++ = '"';
    return p;
}

void appendCsvCp437Field(std::string& out, std::string_view cp437, bool quoted) {
    const std::size_t size = out.size();
    out.resize(size + 2 + 3 * cp437.size());
    out.resize(std::size_t(writeCsvCp437Field(out.data() + size, cp437, quoted) - out.data()));
}

void appendTsvField(std::string& out, std::string_view utf8) {
    for (char c : utf8) switch (c) {
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\\':
                out += "\\\\";
                break;
            default:
                out += c;
        }
}

namespace {

// A byte as cat -v shows it: ^[ for ESC, ^? for DEL, M- before the upper half.
void appendShownByte(std::string& out, std::uint8_t c) {
    if (c >= 0x80) {
        out += "M-";
        c = std::uint8_t(c - 0x80);
    }
    if (c < 0x20 || c == 0x7f) {
        out += '^';
        c ^= 0x40;
    }
    out += char(c);
}

}  // namespace

void appendVisibleText(std::string& out, std::string_view utf8) {
    for (std::size_t i = 0; i < utf8.size();) {
        const auto byte = std::uint8_t(utf8[i]);
        if (byte >= 0x20 && byte < 0x7f) {
            out += char(byte);
            ++i;
            continue;
        }
        char32_t c = 0;
        std::size_t used = 1;
        if (decodeUtf8(utf8.substr(i), c, used) != Utf8Step::ok) {
            appendShownByte(out, byte);  // a byte of no UTF-8 sequence
            ++i;
            continue;
        }
        // A C0 or C1 control (U+0080 to U+009F, which some terminals obey as
        // ESC and a letter) is shown as the byte it stands for.
        if (c < 0x20 || (c >= 0x7f && c < 0xa0))
            appendShownByte(out, std::uint8_t(c));
        else
            out.append(utf8, i, used);
        i += used;
    }
}

std::string visibleText(std::string_view utf8) {
    std::string out;
    appendVisibleText(out, utf8);
    return out;
}

void appendJsonString(std::string& out, std::string_view utf8) {
    appendJsonBytes(out, utf8, Bytes::utf8);
}

void appendJsonCp437String(std::string& out, std::string_view cp437) {
    appendJsonBytes(out, cp437, Bytes::cp437);
}

namespace {

char* zeros(char* p, int count) {
    for (; count > 0; --count) *p++ = '0';
    return p;
}

}  // namespace

char* writeDecimalNumber(char* p, double value) {
    if (value == 0 || !std::isfinite(value)) {
        *p++ = '0';
        return p;
    }
    if (value < 0) *p++ = '-';
    const double magnitude = std::fabs(value);
    // A whole number below 2^53 is held exactly with its neighbours a whole
    // unit away, so its own digits are the fewest that give it back.
    if (magnitude < 9007199254740992.0 && magnitude == std::floor(magnitude))
        return std::to_chars(p, p + 20, static_cast<std::int64_t>(magnitude)).ptr;
    // A few decimals k / 10^d, the first d at which they read back as the
    // value: while k < 2^52 the value's neighbours lie nearer than 10^-d, so
    // no other decimal of d places reads back as it, and none of fewer places
    // did; these are the fewest digits and the ones to_chars would give.
    static constexpr double tens[] = {1, 10, 100, 1000, 10000};
    static constexpr std::int64_t wholeTens[] = {1, 10, 100, 1000, 10000};
    for (int d = 1; d <= 4; ++d) {
        const double scaled = magnitude * tens[d];
        if (!(scaled < 0x1p51)) break;
        const double k = std::round(scaled);
        if (k / tens[d] != magnitude) continue;
        const auto whole = static_cast<std::int64_t>(k);
        p = std::to_chars(p, p + 20, whole / wholeTens[d]).ptr;
        *p++ = '.';
        std::int64_t fraction = whole % wholeTens[d];
        for (int place = d - 1; place >= 0; --place) {
            p[place] = char('0' + fraction % 10);
            fraction /= 10;
        }
        return p + d;
    }
    // The fewest digits that read back as exactly the value held: every digit
    // of a number the file holds to 15 significant digits, and never the
    // noise of a binary fraction (9.11, not 9.109999999999999).
    char item[32];  // "9.11e+00"
    const auto [itemEnd, ec] =
        std::to_chars(item, item + sizeof item, magnitude, std::chars_format::scientific);
    if (ec != std::errc()) {
        *p++ = '0';
        return p;
    }
    const char* const e = std::find(item, itemEnd, 'e');
    int exponent = 0;
    for (const char* d = e + 2; d != itemEnd; ++d) exponent = exponent * 10 + (*d - '0');
    if (e[1] == '-') exponent = -exponent;
    if (exponent < -20 || exponent > 20) {
        p = std::copy(static_cast<const char*>(item), e, p);
        *p++ = 'E';
        *p++ = exponent < 0 ? '-' : '+';
        return std::to_chars(p, p + 8, exponent < 0 ? -exponent : exponent).ptr;
    }
    char digits[24];
    int count = 0;
    for (const char* d = item; d != e; ++d)
        if (*d != '.') digits[count++] = *d;
    // d.ddd times ten to the exponent: the point stands after digit 1 + exponent.
    const int pointAt = 1 + exponent;
    if (pointAt <= 0) {
        *p++ = '0';
        *p++ = '.';
        p = zeros(p, -pointAt);
        return std::copy(digits, digits + count, p);
    }
    if (pointAt >= count) return zeros(std::copy(digits, digits + count, p), pointAt - count);
    p = std::copy(digits, digits + pointAt, p);
    *p++ = '.';
    return std::copy(digits + pointAt, digits + count, p);
}

std::string decimalNumber(double value) {
    char buf[numberRoom];
    return std::string(buf, writeDecimalNumber(buf, value));
}

void appendDecimalNumber(std::string& out, double value) {
    char buf[numberRoom];
    out.append(buf, writeDecimalNumber(buf, value));
}

}  // namespace quendal::qdl
