/*
 * Draws a fixed panel of six field labels, each with a sample entry, over the top nine rows. One
 * function only draws; the other blanks those rows first and then holds the panel until a key is
 * pressed.
 */
#include "state/key_search_names.h"

#include <array>
#include <string>

#include "ui/kit.h"

namespace quendal {

namespace {

struct KeyName {
    const char* label;
    const char* example;
};

const std::array<KeyName, 6> keyNames = {{
    {"DATE MM/DD/YY", "EXAMPLE: '02/05/89' '890205' (LEADING ZEROS)"},
    {"WORK SITE/WORK DONE", "EXAMPLE: 'BLUERIDGE OFFICE-PAINTED DOOR'"},
    {"PURCHASE ORDER NUMBER", "EXAMPLE: 'D34567' OR '98765' OR 'AAAAA' ETC."},
    {"VENDOR PURCHASED FROM", "EXAMPLE: 'ABC HARDWARE' OR 'XYZ ELECTRIC'"},
    {"DEPARTMENT CHARGED TO", "EXAMPLE: 'ACCOUNTING' OR ANY NUMBER"},
    {"ITEM(S) PURCHASED", "EXAMPLE: 'PAINT, GREEN' OR 'BRUSHES, 4 INCH'"},
}};

}  // namespace

void drawKeySearchNames(App& app) {
    Screen& s = app.scr();
    const ColorRoles& roles = app.colors();
    s.setColor(roles.normal);
    s.printAt(1, 32, "Key Search Names");
    s.setColor(roles.accent);
    drawSingleBox(s, 2, 1, 9, screenCols);
    // The six entries fill rows 3 to 8, just inside the box of rows 2 to 9; a seventh would land
    // on its bottom edge.
    int row = 3;
    for (const KeyName& k : keyNames) {
        s.printAt(row, 3, k.label);
        s.printAt(row, 30, k.example);
        ++row;
    }
    s.setColor(roles.normal);
    s.showCursor(false);
}

void showKeySearchNames(App& app) {
    Screen& s = app.scr();
    s.setColor(app.colors().normal);
    for (int row = 1; row <= 9; ++row) s.printAt(row, 1, std::string(screenCols, ' '));
    drawKeySearchNames(app);
    // The key only ends the wait; its value is dropped, so the caller never acts on it.
    app.con.waitKey();
}

}  // namespace quendal
