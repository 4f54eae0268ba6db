#pragma once
// The settings of QDLCOLOR.DAT, read at start-up and written by the setup menu.
#include <array>
#include <string>

#include "store/limits.h"
#include "ui/color_roles.h"

namespace quendal {

struct Department {
    std::string name;       // display text, departmentNameWidth as the editor stores it
    std::string extension;  // without the dot, up to maxExtensionLength characters
};

struct Config {
    ColorRoles colors;
    std::string flagStartFile = "1001";
    std::string defaultDrive = "C";
    std::array<Department, departmentCount> departments;
};

inline constexpr const char* configFileName = "QDLCOLOR.DAT";

}  // namespace quendal
