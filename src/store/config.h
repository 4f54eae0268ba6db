#pragma once
// The settings of QDLCOLOR.DAT, read at start-up and written by the setup menu.
#include <array>
#include <string>

#include "ui/console/screen.h"

namespace quendal {

struct ColorRoles {
    RolePair normal{15, 1, Role::normal};
    RolePair frame{15, 1, Role::frame};
    RolePair highlight{15, 4, Role::highlight};
    RolePair accent{15, 1, Role::accent};

    constexpr ColorRoles() = default;
    constexpr ColorRoles(ColorPair n, ColorPair f, ColorPair h, ColorPair a)
        : normal{n.fg, n.bg, Role::normal},
          frame{f.fg, f.bg, Role::frame},
          highlight{h.fg, h.bg, Role::highlight},
          accent{a.fg, a.bg, Role::accent} {}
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
