#include "setup/setup_menu.h"

#include "files/file_dialogs.h"
#include "files/merge_dialogs.h"
#include "setup/departments.h"
#include "store/config_file.h"
#include "store/plain_paths.h"
#include "ui/edit_line.h"
#include "ui/kit.h"

namespace quendal {

const std::array<ColorScheme, 4> colorSchemes = {{
    {scan::f1, "[F1] White/Black", {{7, 0}, {15, 0}, {0, 15}, {15, 0}}},
    {scan::f2, "[F2] Red/White/Blue", {{15, 1}, {15, 1}, {15, 4}, {15, 1}}},
    {scan::f3, "[F3] White/Black/Yellow/Blue", {{15, 0}, {9, 0}, {14, 9}, {14, 0}}},
    {scan::f4, "[F4] Gray/Black", {{7, 0}, {7, 0}, {0, 7}, {7, 0}}},
}};

namespace {

// The setup screens keep their own colours whatever scheme is chosen.
void clearForSetup(App& app) {
    app.scr().setColor(whiteOnBlack);
    app.scr().clear();
}

void drawSetupMenu(App& app) {
    Screen& scr = app.scr();
    clearForSetup(app);
    int row = 1;
    for (const ColorScheme& scheme : colorSchemes) scr.printAt(row++, 1, scheme.text);
    scr.printAt(5, 1, "[F5] Department Setup");
    scr.printAt(6, 1, "[F6] Set Starting Number (Filename)(1001-1012 Etc.) for Maintenance Flags");
    scr.printAt(7, 1, "[F7] Set Default Drive");
    scr.printAt(8, 1, "[ESC] Menu");
    scr.printAt(10, 1, "Select");
}

// The first flag file's number; false after Esc, which leaves it unchanged.
bool askStartingNumber(App& app) {
    Screen& scr = app.scr();
    for (;;) {
        clearForSetup(app);
        scr.printAt(11, 1, "CURRENT STARTING FILE IS " + app.config.flagStartFile);
        scr.printAt(12, 1,
                    "Enter Starting Number (1001-1012 / 1101-1112 Etc.) for Maintenance Flags: ");
        app.stopColumn = 80;
        const auto typed = editLine(app.con, app.stopColumn);
        if (!typed) return false;
        // F1 is no number: the entry is asked again.
        if (*typed == f1Code) {
            app.con.beep();
            continue;
        }
        app.config.flagStartFile = *typed;
        return true;
    }
}

// The whole configuration written, unless another copy has written the file
// since this one read it or last wrote it: then M merges both item by item,
// O writes over it, and Esc keeps it as it is, the settings in force for
// this run only.
ScreenId writeSettings(App& app) {
    const std::filesystem::path file = joinPath(app.drives.dataDir().native(), configFileName);
    SaveWait wait(app, configFileName);
    clearFailureReason();
    FileError error =
        writeConfig(file, app.config, app.configOnDisk, IfChanged::keep, wait.pause());
    if (error == FileError::changedOnDisk) {
        const std::filesystem::path found = findEntry(app.drives.dataDir(), configFileName);
        showChangedOnDisk(app, changedOnDiskText(configFileName),
                          lastWriter(found.empty() ? file : found),
                          {.merge = true, .newName = false});
        for (;;) {
            const Key key = app.con.waitKey();
            if (key.is(keys::esc)) return ScreenId::mainMenu;
            if (key.letter('M')) {
                mergeAndWriteSettings(app);
                return ScreenId::mainMenu;
            }
            if (key.letter('O')) break;
            app.con.beep();
        }
        SaveWait again(app, configFileName);
        error =
            writeConfig(file, app.config, app.configOnDisk, IfChanged::overwrite, again.pause());
        if (error == FileError::lockNotHad) return stoppedWaiting(app, again, configFileName);
    }
    if (error == FileError::lockNotHad) return stoppedWaiting(app, wait, configFileName);
    if (error != FileError::none) showDiskOrPrinterError(app);
    return ScreenId::mainMenu;
}

// The default-drive question, then the whole configuration written. A failed
// write leaves the old file whole; the settings stay in force for this run.
ScreenId leaveSetup(App& app) {
    Screen& scr = app.scr();
    const ColorRoles& roles = app.colors();
    scr.setColor(roles.normal);
    scr.clear();
    scr.printAt(12, 7, "WHICH DRIVE FOR DEFAULT ? PRESS A, B, C, D. Currently set to ");
    writeIn(app.con, roles, roles.accent, 12, 68, app.config.defaultDrive);
    Key key = app.con.waitKey();
    // A function or cursor key has no character to store.
    while (key.extended()) {
        app.con.beep();
        key = app.con.waitKey();
    }
    // A control character (Esc, Enter, Tab, Ctrl-letters) is a way out, not
    // a drive: stored, it would make the space bar at every drive question
    // beep. The drive stays as it was, and the file is written all the same.
    if (key.code >= ' ') app.config.defaultDrive = std::string(1, char(upperCaseChar(key.code)));
    return writeSettings(app);
}

const ColorScheme* schemeOf(const Key& key) {
    for (const ColorScheme& scheme : colorSchemes)
        if (key.isExt(scheme.key)) return &scheme;
    return nullptr;
}

}  // namespace

ScreenId runSetupMenu(App& app) {
    drawSetupMenu(app);
    for (;;) {
        const Key key = app.con.waitKey();
        if (const ColorScheme* scheme = schemeOf(key)) {
            app.config.colors = scheme->roles;
            drawSetupMenu(app);
        } else if (key.isExt(scan::f5)) {
            runDepartments(app);
            drawSetupMenu(app);
        } else if (key.isExt(scan::f6)) {
            if (!askStartingNumber(app)) return ScreenId::mainMenu;
            drawSetupMenu(app);
        } else if (key.isExt(scan::f7) || key.is(keys::esc)) {
            return leaveSetup(app);
        } else {
            app.con.beep();
        }
    }
}

}  // namespace quendal
