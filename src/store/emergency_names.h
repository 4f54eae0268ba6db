#pragma once
// The names unsaved work is kept under when the terminal goes away.
#include <string>
#include <string_view>
#include <vector>

namespace quendal {

// The names tried for the work of a file, in order: its name with the
// extension SAV, then SA1 to SA9 and S10 to S99 (8806.MMM: 8806.SAV,
// 8806.SA1...); QUENDAL for a file without a usable name.
std::vector<std::string> emergencyNames(std::string_view fileName);

}  // namespace quendal
