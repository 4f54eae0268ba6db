#pragma once
// A console on the headless presenter, for testing kit pieces without a
// whole program state.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>

#include "store/config.h"
#include "ui/console/console.h"
#include "ui/console/headless.h"

namespace quendal {
inline void PrintTo(ColorPair c, std::ostream* os) {
    *os << c.fg << " on " << c.bg;
}
}  // namespace quendal

namespace quendal::test {

// Every role on its own background, so a cell tells which role painted it.
inline ColorRoles distinctColors() {
    return ColorRoles{{15, 1}, {14, 4}, {0, 7}, {11, 2}};
}

struct ScreenFixture : ::testing::Test {
    HeadlessPresenter keys;
    Console con{keys};
    ColorRoles roles = distinctColors();

    ScreenFixture() {
        con.screen().setColor(roles.normal);
        con.screen().clear();
    }
    Screen& scr() { return con.screen(); }
    std::string at(int row, int col, int count) { return scr().text(row, col, count); }
    ColorPair colorAt(int row, int col) {
        const Cell& c = scr().cell(row, col);
        return ColorPair{c.fg, c.bg};
    }
};

}  // namespace quendal::test
