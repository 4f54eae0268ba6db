#include "app/header_lines.h"

#include <string>

#include "store/limits.h"
#include "ui/edit_line.h"
#include "ui/kit.h"

namespace quendal {

namespace {

constexpr int headerColumn = 10;
constexpr int headerStopColumn = entryStop(headerColumn, maxTitleLength);
// A line shown from column 10 in the wide box, a blank each side, stops
// before the box's right side at column 79.
constexpr int shownLineRoom = 79 - headerColumn - 2;

// The ruler above a header entry, as wide as the line it takes, then its label.
void drawHeaderRuler(Screen& s, std::string_view label) {
    s.printAt(13, headerColumn,
              glyph::sTopLeft + std::string(maxTitleLength - 2, glyph::sHoriz) + glyph::sTopRight);
    s.print(label);
}

// Writes text, then "Y/N" in accent and ")" in normal.
void writeYesNoQuestion(App& app, int row, int col, std::string_view text) {
    Screen& s = app.scr();
    s.printAt(row, col, text);
    s.setColor(app.colors().accent);
    s.print("Y/N");
    s.setColor(app.colors().normal);
    s.print(")");
}

void startScreen(App& app) {
    Screen& s = app.scr();
    s.setColor(app.colors().normal);
    s.clear();
    s.showCursor(false);
}

// Leaving a header screen for anything but the next step ends the new-file
// sequence, so the field names editor opened later goes back to the main menu.
ScreenId leaveSequence(App& app, ScreenId next) {
    app.newFileSequence = false;
    return next;
}

// Draws the entry box and takes the new line; nullopt on Esc. A line cut
// short by the end of input goes to `keep`, as Enter would have given it.
std::optional<std::string> enterHeaderLine(App& app, std::string_view prompt, int promptCol,
                                           std::string_view rulerLabel, const KeepTyped& keep) {
    startScreen(app);
    drawWidePromptBox(app.con, app.colors());
    Screen& s = app.scr();
    s.printAt(12, promptCol, prompt);
    drawHeaderRuler(s, rulerLabel);
    s.locate(14, headerColumn);
    app.stopColumn = headerStopColumn;
    return editLine(app.con, app.stopColumn, keep);
}

}  // namespace

ScreenId runDateSubtitle(App& app) {
    RecordStore& store = app.store;
    for (;;) {
        const bool shown = !store.dateLine.empty();
        startScreen(app);
        if (shown) {
            drawWidePromptBox(app.con, app.colors());
            app.scr().printAt(12, 10, "Information in the date line now reads:");
            writeIn(app.con, app.colors(), app.colors().accent, 13, 10,
                    " " + fitText(store.dateLine, shownLineRoom) + " ");
            writeYesNoQuestion(app, 14, 10, "Is this correct (");
        } else {
            drawPromptBox(app.con, app.colors());
            writeYesNoQuestion(app, 12, 17, "Do you want a date or subtitle printed ? (");
        }

        const std::optional<bool> yes = waitYesNo(app.con, YesNoEsc::cancels);
        if (!yes) {
            clearRows(app.con, 11, 15);
            return leaveSequence(app, ScreenId::logoAndFirstMenu);
        }
        if (*yes == shown) {
            if (app.newFileSequence) return ScreenId::fieldNames;
            return ScreenId::mainMenu;
        }

        const auto setDateLine = [&](const std::string& typed) {
            store.dateLine = typed == "C" ? app.con.now().dateText() : typed;
        };
        const auto text = enterHeaderLine(
            app, "Type date/subtitle, enter [C] for current date or [ENTER] only to omit:", 4, "60",
            setDateLine);
        if (!text) return leaveSequence(app, ScreenId::mainMenu);
        setDateLine(*text);
    }
}

ScreenId runTitleLine(App& app) {
    RecordStore& store = app.store;
    for (;;) {
        const bool shown = !store.dataTitle.empty();
        startScreen(app);
        Screen& s = app.scr();
        if (shown) {
            drawWidePromptBox(app.con, app.colors());
            s.printAt(12, 10, "Current Title now reads:");
            writeIn(app.con, app.colors(), app.colors().accent, 13, 10,
                    " " + fitText(store.dataTitle, shownLineRoom) + " ");
            s.printAt(14, 10, "Is this correct ? (Y/N)");
        } else {
            drawPromptBox(app.con, app.colors());
            s.printAt(12, 20, "Do you want a title for this file ? (Y/N)");
        }

        if (waitYesNo(app.con, YesNoEsc::beeps) == shown)
            return leaveSequence(app, ScreenId::mainMenu);

        const auto text =
            enterHeaderLine(app, "Please type new title: ", 10, "60 Ch.",
                            [&](const std::string& typed) { store.dataTitle = typed; });
        if (!text) return leaveSequence(app, ScreenId::mainMenu);
        store.dataTitle = *text;
    }
}

}  // namespace quendal
