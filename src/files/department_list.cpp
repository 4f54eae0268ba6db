#include "files/department_list.h"

#include <string>

#include "ui/kit.h"

namespace quendal {

namespace {

// A name longer than the editor's 20 characters may run over the next column
// but never past the row's end, which would move the rows below.
void writeClipped(Screen& s, int row, int col, const std::string& text) {
    s.printAt(row, col, fitText(text, screenCols - col));
}

}  // namespace

void drawDepartmentList(Console& con, const Config& config) {
    Screen& s = con.screen();
    const ColorRoles& roles = config.colors;
    s.setColor(roles.normal);
    s.clear();
    s.printAt(1, 20, "DEPARTMENT NAMES AND FILENAME EXTENSIONS");
    writeIn(con, roles, roles.frame, 2, 1, doubleRule);
    s.setColor(roles.accent);
    constexpr int half = departmentCount / 2;
    for (int i = 0; i < half; ++i) {
        const int row = 3 + i;
        const Department& left = config.departments[i];
        const Department& right = config.departments[i + half];
        writeClipped(s, row, 1, std::string(1, char('A' + i)) + ") " + left.name);
        writeClipped(s, row, 28, "EXT=" + left.extension);
        writeClipped(s, row, 40, std::string(1, char('A' + half + i)) + ") " + right.name);
        writeClipped(s, row, 65, "EXT=" + right.extension);
    }
    writeIn(con, roles, roles.frame, 13, 1, doubleRule);
}

}  // namespace quendal
