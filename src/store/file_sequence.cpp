#include "store/file_sequence.h"

#include <cmath>

#include "ui/number_format.h"

namespace quendal {

namespace {

// The number of the leading digits of text, at most `width` of them.
int leadingDigits(std::string_view text, std::size_t width) {
    int n = 0;
    for (std::size_t i = 0; i < text.size() && i < width; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') break;
        n = n * 10 + (c - '0');
    }
    return n;
}

}  // namespace

int fileNumberOf(std::string_view fileName) {
    return leadingDigits(fileName, 4);
}

int monthOf(std::string_view fileName) {
    return fileName.size() > 2 ? leadingDigits(fileName.substr(2), 2) : 0;
}

std::optional<std::string> nextWalkFile(std::string_view fileName, std::string_view extension) {
    const int month = monthOf(fileName);
    if (month > 12) return std::nullopt;
    const int next = fileNumberOf(fileName) + (month == 12 ? 89 : 1);
    // No month follows 9912 in four digits: 10001 cut to 1000 would lead
    // round to 1001 again, and the walk would never end.
    if (next > 9999) return std::nullopt;
    std::string digits = std::to_string(next);
    if (digits.size() < 4) digits.insert(0, 4 - digits.size(), '0');
    return digits.substr(0, 4) + "." + std::string(extension);
}

std::optional<int> acceptLastFile(std::string_view entry, int currentFileNumber, int currentMonth) {
    const double typed = leadingNumber(entry);
    if (typed == 0 || typed == walkToTheEnd) return walkToTheEnd;
    if (typed != std::trunc(typed) || typed < currentFileNumber || typed > walkToTheEnd)
        return std::nullopt;
    const bool lastCentury = currentFileNumber > currentMonth;
    if (!lastCentury && typed > currentMonth) return std::nullopt;
    return static_cast<int>(typed);
}

}  // namespace quendal
