#include "disk/removal_name.h"

#include <algorithm>

#include "store/drives.h"
#include "store/limits.h"

namespace quendal {

namespace {

// Anything that could name more than one file, or a file elsewhere, or that
// the file layer would read differently from what was typed (it trims blanks).
bool refusedChar(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u <= 32 || u == 127 || c == '*' || c == '?' || c == '/' || c == '\\' || c == ':';
}

}  // namespace

RemovalName checkRemovalName(std::string_view typed) {
    if (typed.empty() || std::any_of(typed.begin(), typed.end(), refusedChar))
        return RemovalName::refused;
    const std::size_t point = typed.find('.');
    const std::string_view base = typed.substr(0, point);
    const std::string_view ext =
        point == std::string_view::npos ? std::string_view{} : typed.substr(point + 1);
    if (base.empty() || base.size() > maxBaseNameLength || ext.size() > maxExtensionLength ||
        ext.find('.') != std::string_view::npos)
        return RemovalName::refused;
    if (hasProtectedEnding(typed)) return RemovalName::protectedEnding;
    return RemovalName::ok;
}

}  // namespace quendal
