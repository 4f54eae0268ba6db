#include "records/field_names.h"

#include <optional>
#include <string>

#include "store/limits.h"
#include "ui/edit_line.h"
#include "ui/kit.h"

namespace quendal {

namespace {

constexpr int promptRow = 10;
constexpr int textNameStop = entryStop(1, maxTextLength);
constexpr int numericNameStop = entryStop(25, maxNumericNameLength);
// A name read from a file shows up to the length of a text name's entry, so
// that it takes at most one row of its own.
constexpr int shownNameRoom = int(maxTextLength);

void drawEditOrCorrectPrompt(App& app) {
    Screen& s = app.scr();
    const ColorRoles& roles = app.colors();
    s.setColor(roles.normal);
    s.printAt(promptRow, 22, "Press [ ] To Edit or [ ] If Correct");
    writeIn(app.con, roles, roles.accent, promptRow, 29, "E");
    writeIn(app.con, roles, roles.accent, promptRow, 44, "C");
}

// The names follow each other at the cursor, so a name too long for its row
// moves the rows after it down; the prompt keeps row 10 whatever happens.
void drawNamesScreen(App& app) {
    Screen& s = app.scr();
    const ColorRoles& roles = app.colors();
    const auto& names = app.store.fieldNames;
    s.setColor(roles.normal);
    s.clear();
    s.showCursor(false);
    const std::string side(31, glyph::dHoriz);
    s.setColor(roles.frame);
    s.print(side);
    s.setColor(roles.normal);
    s.print(" Edit Field Names ");
    s.setColor(roles.frame);
    s.print(side);
    for (int i = 0; i < fieldNameCount; ++i) {
        s.setColor(roles.accent);
        s.print(i < textFields ? "FIELD #" + std::to_string(i + 1) + " NAME > "
                               : std::string("FIELD #7 NUMERIC > "));
        s.setColor(roles.normal);
        s.print(fitText(names[i], shownNameRoom));
        s.newline();
    }
    s.setColor(roles.frame);
    s.print(doubleRule);
    s.setColor(roles.normal);
    drawEditOrCorrectPrompt(app);
}

void drawChooseNamePrompt(App& app) {
    clearRow(app.con, promptRow);
    app.scr().printAt(promptRow, 31, "Press 1-7 to Edit:");
    app.scr().showCursor(false);
}

// Takes one name; false when the entry was left with Esc.
bool editName(App& app, int index) {
    Screen& s = app.scr();
    const ColorRoles& roles = app.colors();
    clearRow(app.con, promptRow);
    // Row 10 is full up to column 79, so the label starts on row 11.
    s.setColor(roles.accent);
    if (index < textFields) {
        s.print("Type Field Name #" + std::to_string(index + 1) + ":");
        s.newline();
        s.setColor(roles.normal);
        drawEntryRuler(app.con, maxTextLength);
        app.stopColumn = textNameStop;
    } else {
        s.print("Type Numeric Field Name:");
        s.setColor(roles.normal);
        app.stopColumn = numericNameStop;
    }
    std::string& target = app.store.fieldNames[index];
    const std::optional<std::string> name =
        editLine(app.con, app.stopColumn, [&](const std::string& typed) { target = typed; });
    if (!name) return false;
    target = *name;
    return true;
}

}  // namespace

ScreenId runFieldNames(App& app) {
    drawNamesScreen(app);
    for (;;) {
        const Key key = app.con.waitKey();
        if (key.letter('C') || key.is(keys::esc))
            return app.newFileSequence ? ScreenId::titleLine : ScreenId::mainMenu;
        if (!key.letter('E')) {
            app.con.beep();
            continue;
        }
        drawChooseNamePrompt(app);
        for (;;) {
            const Key choice = app.con.waitKey();
            if (choice.is(keys::esc)) {
                clearRow(app.con, promptRow);
                drawEditOrCorrectPrompt(app);
                break;
            }
            if (choice.code < '1' || choice.code > '7') {
                app.con.beep();
                continue;
            }
            if (editName(app, choice.code - '1')) {
                drawNamesScreen(app);
                break;
            }
            clearRows(app.con, promptRow, 14);
            drawChooseNamePrompt(app);
        }
    }
}

}  // namespace quendal
