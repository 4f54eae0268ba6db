#include "ui/upper_case.h"

#include <utility>

namespace quendal {

unsigned char upperCaseChar(unsigned char c) {
    if (c >= 'a' && c <= 'z') return c - ('a' - 'A');
    // CP437 small accented letters that have a capital: ä ö ü é ñ å ç.
    static constexpr std::pair<unsigned char, unsigned char> accented[] = {
        {132, 142}, {148, 153}, {129, 154}, {130, 144}, {164, 165}, {134, 143}, {135, 128}};
    for (auto [small, capital] : accented)
        if (c == small) return capital;
    return c;
}

std::string upperCase(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = char(upperCaseChar(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace quendal
