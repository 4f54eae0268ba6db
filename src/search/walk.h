#pragma once
// The walk across monthly files: YYMM.EXT, then the next month's number.
#include <optional>
#include <string>
#include <string_view>

namespace quendal {

// The number formed by the first four characters of a file name (its YYMM
// part), as far as they are digits; 0 when the name does not begin with one.
int fileNumberOf(std::string_view fileName);
// The month of a file name: the number formed by its characters 3 and 4.
int monthOf(std::string_view fileName);

// The name of the file that follows fileName in a walk: the next month's
// number in four digits, a point and the extension (1012 gives 1101). None
// when the month digits are above 12, so a walk never loads one file twice.
std::optional<std::string> nextWalkFile(std::string_view fileName, std::string_view extension);

}  // namespace quendal
