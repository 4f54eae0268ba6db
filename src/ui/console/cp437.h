#pragma once
// Code page 437, the PC's character set, and Unicode. The screen model holds
// CP437 codes; a terminal shows Unicode and sends Unicode for typed letters.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quendal {

// The glyph of a CP437 code as the PC shows it: 1-31 and 127 are the PC's
// graphic symbols (☺ ♥ ► ⌂ …), 0 shows as a blank, 32-126 are ASCII and
// 128-255 follow the standard CP437 mapping table (255 is a no-break space).
char32_t cp437ToUnicode(std::uint8_t code);

// The CP437 code of a Unicode character, if the code page has one. ASCII,
// control characters included, maps to itself; the graphic symbols map back
// to 1-31 and 127; β, μ and the Ohm sign map to ß, µ and Ω as on the PC.
std::optional<std::uint8_t> unicodeToCp437(char32_t ch);

// Appends the UTF-8 bytes of a Unicode character.
void appendUtf8(std::string& out, char32_t c);

// One character from the front of a UTF-8 text. `used` is the number of bytes
// it took, or, when malformed (a stray continuation byte, a bad lead byte, an
// overlong form, a surrogate), the bytes to skip before trying again.
// Incomplete: the text ends inside the character.
enum class Utf8Step { ok, incomplete, malformed };
Utf8Step decodeUtf8(std::string_view s, char32_t& c, std::size_t& used);

// True for the box-drawing and block characters (176-223 and 254), which a
// terminal without Unicode draws with its line-drawing set.
constexpr bool cp437IsLineOrBlock(std::uint8_t code) {
    return (code >= 176 && code <= 223) || code == 254;
}

}  // namespace quendal
