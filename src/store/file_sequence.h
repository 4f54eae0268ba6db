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
// when the month digits are above 12, or after 9912, so a walk never loads
// one file twice.
std::optional<std::string> nextWalkFile(std::string_view fileName, std::string_view extension);

// No last file: the walk runs until a file cannot be loaded.
inline constexpr int walkToTheEnd = 9999;

// The last file of a walk as typed at its prompt, read as a number: 0 (an
// empty entry, or one that starts with no number) and 9999 mean walkToTheEnd.
// Any other number must be a whole YYMM from the file in memory's number up
// to the current month; none when it is not. A file in memory numbered above
// the current month can only be of the last century, and so can anything
// after it: the month check is then left out.
std::optional<int> acceptLastFile(std::string_view entry, int currentFileNumber, int currentMonth);

}  // namespace quendal
