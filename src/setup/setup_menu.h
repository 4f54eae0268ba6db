#pragma once
// The setup menu: colours, first flag file, default drive, departments. It is
// the one writer of QDLCOLOR.DAT.
#include <array>
#include <cstdint>

#include "state/app.h"
#include "state/screen_id.h"

namespace quendal {

struct ColorScheme {
    std::uint8_t key;  // scan code of F1..F4
    const char* text;  // its row of the menu
    ColorRoles roles;
};
extern const std::array<ColorScheme, 4> colorSchemes;

ScreenId runSetupMenu(App& app);

}  // namespace quendal
