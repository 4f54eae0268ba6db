#include "setup/departments.h"

#include <algorithm>
#include <optional>

#include "files/department_list.h"
#include "store/limits.h"
#include "ui/edit_line.h"
#include "ui/kit.h"

namespace quendal {

namespace {

constexpr int promptRow = 14;

void makeEmpty(Department& slot) {
    slot = {emptyDepartmentName, emptyDepartmentExtension};
}

// Every prompt of the screen is written after a flash of its row.
void flashPromptRow(App& app) {
    app.scr().setColor(app.colors().normal);
    flashCells(app.con, promptRow, 1, 79, 0.18);
}

// The slot chosen by its letter, or nullopt after Esc.
std::optional<int> askSlot(App& app) {
    for (;;) {
        flashPromptRow(app);
        drawKeyLegend(app.con, app.colors(), promptRow, "Press [A-T] or [ESC] Return to Color Menu",
                      {{8, "A-T"}, {17, "ESC"}});
        const Key key = app.con.waitKey();
        if (key.is(keys::esc)) return std::nullopt;
        if (!key.extended()) {
            const char letter = char(upperCaseChar(key.code));
            if (letter >= 'A' && letter < 'A' + departmentCount) return letter - 'A';
        }
        app.con.beep();
    }
}

// One entry of up to `length` characters on the prompt row; nullopt after
// Esc. F1 stands for nothing here, so that entry is asked again.
std::optional<std::string> enter(App& app, const char* prompt, int startColumn,
                                 std::size_t length) {
    for (;;) {
        flashPromptRow(app);
        app.scr().printAt(promptRow, 1, prompt);
        app.scr().locate(promptRow, startColumn);
        app.stopColumn = entryStop(startColumn, length);
        auto typed = editLine(app.con, app.stopColumn);
        if (!typed || *typed != f1Code) return typed;
        app.con.beep();
    }
}

// The name, then the extension; Esc at the extension goes back to the name,
// Esc at the name back to the letter.
void editSlot(App& app, Department& slot) {
    for (;;) {
        const auto name =
            enter(app, "Enter New Department: (                   )", 24, departmentNameLength);
        if (!name) return;
        if (name->empty()) {
            makeEmpty(slot);
            return;
        }
        if (name->size() > departmentNameLength) {
            app.con.beep();
            continue;
        }
        slot.name = departmentName(*name);
        for (;;) {
            const auto extension =
                enter(app, "Enter 3 Character Extension: (    )", 31, maxExtensionLength);
            if (!extension) break;
            if (extension->empty()) {
                makeEmpty(slot);
                return;
            }
            if (extension->size() > maxExtensionLength) {
                app.con.beep();
                continue;
            }
            slot.extension = *extension;
            return;
        }
    }
}

}  // namespace

std::string departmentName(std::string_view typed) {
    std::string name = "  " + std::string(typed);
    name.resize(std::max(name.size(), departmentNameWidth), ' ');
    return name;
}

void runDepartments(App& app) {
    drawDepartmentList(app.con, app.config);
    while (const auto slot = askSlot(app)) {
        editSlot(app, app.config.departments[*slot]);
        // Also after Esc: the name may have changed before it.
        drawDepartmentList(app.con, app.config);
    }
}

}  // namespace quendal
