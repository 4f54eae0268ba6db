#pragma once
// The program's upper case: every text entry is stored in it.
#include <string>
#include <string_view>

namespace quendal {

// a-z and the seven accented CP437 letters to capitals.
std::string upperCase(std::string_view text);
unsigned char upperCaseChar(unsigned char c);

}  // namespace quendal
