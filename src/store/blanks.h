#pragma once
// Blanks around a name typed or stored: DOS reads a name without them.
#include <string_view>

namespace quendal {

// text without the spaces before and after it (spaces alone, not tabs).
inline std::string_view trimBlanks(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

}  // namespace quendal
