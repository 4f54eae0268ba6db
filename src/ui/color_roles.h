#pragma once
// The four colour roles a screen draws in; the settings file holds them
// (store/config.h).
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

}  // namespace quendal
