#pragma once
// The one-line text entry every screen uses.
#include <optional>
#include <string>
#include <string_view>

#include "ui/console/console.h"

namespace quendal {

// The result of F1: NUL and ";", the key code of F1.
inline const std::string f1Code("\0;", 2);

// Types on the cursor's row from the cursor's column. stopColumn is the first
// column the entry may not reach (0 is taken, and stored, as 79). Returns the
// upper-cased text on Enter (the cursor then at column 1 of the next row,
// hidden), f1Code on F1, or nullopt on Esc: the caller then goes to its own Esc
// destination and the old value stays.
std::optional<std::string> editLine(Console& con, int& stopColumn);

// editLine for an entry where F1 means nothing, such as a number: F1 beeps
// and the entry starts again where it began, the text typed so far wiped.
std::optional<std::string> editNumberLine(Console& con, int& stopColumn);

// a-z and the seven accented CP437 letters to capitals.
std::string upperCase(std::string_view text);
unsigned char upperCaseChar(unsigned char c);

}  // namespace quendal
