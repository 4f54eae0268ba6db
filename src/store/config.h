#pragma once
// The settings of QDLCOLOR.DAT, read at start-up and written by the setup menu.
#include <array>
#include <string>

#include "ui/console/screen.h"

namespace quendal {

struct ColorRoles {
    ColorPair normal{15, 1};
    ColorPair frame{15, 1};
    ColorPair highlight{15, 4};
    ColorPair accent{15, 1};
};

struct Department {
    std::string name;       // display text, 20 characters as the editor stores it
    std::string extension;  // without the dot, up to 3 characters
};

inline constexpr int departmentCount = 20;

struct Config {
    ColorRoles colors;
    std::string flagStartFile = "1001";
    std::string defaultDrive = "C";
    std::array<Department, departmentCount> departments;
};

inline constexpr const char* configFileName = "QDLCOLOR.DAT";

}  // namespace quendal
