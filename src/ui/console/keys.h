#pragma once
// Keys as the program sees them: a character (its CP437 code), or an extended
// key, which is NUL followed by a scan code.
#include <cstdint>

namespace quendal {

struct Key {
    std::uint8_t code = 0;  // character code; 0 for an extended key
    std::uint8_t scan = 0;  // scan code of an extended key, else 0

    static constexpr Key ch(std::uint8_t c) { return Key{c, 0}; }
    static constexpr Key ext(std::uint8_t s) { return Key{0, s}; }
    constexpr bool extended() const { return code == 0; }
    constexpr bool is(std::uint8_t c) const { return code == c && code != 0; }
    constexpr bool isExt(std::uint8_t s) const { return code == 0 && scan == s; }
    // Letter comparison in either case.
    constexpr bool letter(char upper) const {
        return code != 0 && (code == std::uint8_t(upper) || code == std::uint8_t(upper + 32));
    }
    friend constexpr bool operator==(Key, Key) = default;
};

namespace keys {
inline constexpr std::uint8_t backspace = 8, tab = 9, enter = 13, esc = 27, space = 32;
}

namespace scan {
inline constexpr std::uint8_t f1 = 59, f2 = 60, f3 = 61, f4 = 62, f5 = 63, f6 = 64, f7 = 65,
                              f8 = 66, f9 = 67, f10 = 68;
inline constexpr std::uint8_t home = 71, up = 72, pgUp = 73, left = 75, right = 77, end = 79,
                              down = 80, pgDn = 81, ins = 82, del = 83;
}  // namespace scan

}  // namespace quendal
