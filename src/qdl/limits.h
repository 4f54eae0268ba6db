#pragma once
// The longest texts the program's entries take.
#include <cstddef>

namespace quendal::qdl {

inline constexpr std::size_t maxTextLength = 69;      // a field or a field name
inline constexpr std::size_t maxTitleLength = 60;     // the title, the date line
inline constexpr std::size_t maxDepartmentName = 20;  // as the department editor stores it

}  // namespace quendal::qdl
