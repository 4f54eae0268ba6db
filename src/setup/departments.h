#pragma once
// The department screen of the setup menu: a slot's name and extension.
#include <string>
#include <string_view>

#include "state/app.h"

namespace quendal {

inline constexpr const char* emptyDepartmentName = "  ----------------- ";
inline constexpr const char* emptyDepartmentExtension = "*";

// A typed name as stored: two blanks, the name, blanks up to departmentNameWidth.
std::string departmentName(std::string_view typed);

// Changes slots in memory until Esc at the letter prompt; nothing is written.
void runDepartments(App& app);

}  // namespace quendal
