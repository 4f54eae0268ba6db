#include "store/file_dialogs.h"

#include "store/data_file.h"
#include "store/file_selection.h"
#include "ui/department_list.h"
#include "ui/edit_line.h"
#include "ui/kit.h"

namespace quendal {

namespace {

// A file name is at most 12 characters, whatever column the entry starts in.
std::optional<std::string> enterFileName(App& app, int startColumn) {
    app.scr().locate(app.scr().row(), startColumn);
    app.stopColumn = startColumn + 13;
    return editLine(app.con, app.stopColumn);
}

// A failure message in the prompt box with its prompt right after it, then a
// line ended by Enter. The bare file name is the working path again.
void showErrorBox(App& app, int col, std::string_view message, std::string_view prompt) {
    Screen& scr = app.scr();
    scr.clear();
    app.store.workingPath = app.store.currentFileName;
    drawPromptBox(app.con, app.colors());
    app.con.beep();
    scr.printAt(12, col, message);
    scr.print(prompt);
    waitForEnter(app.con);
}

bool anyOfFirstFiveRecordsLoaded(const RecordStore& store) {
    for (int i = 1; i <= 5; ++i)
        if (!store.record(i).text[0].empty()) return true;
    return false;
}

}  // namespace

void showDiskOrPrinterError(App& app, std::string_view prompt) {
    showErrorBox(app, 12, "** ERROR ** Check disk drive or printer. ", prompt);
}

ScreenId showLoading(App& app) {
    Screen& scr = app.scr();
    scr.printAt(12, 24, std::string(34, ' '));
    scr.printAt(25, 29, "Loading ");
    writeIn(app.con, app.colors(), app.colors().accent, 25, 37,
            " " + fitText(app.store.currentFileName, 41) + " ");
    return loadDataFile(app);
}

ScreenId loadDataFile(App& app) {
    RecordStore& store = app.store;
    const LoadError error = readDataFile(app.drives, store);
    if (error == LoadError::none) {
        store.workingPath = store.currentFileName;
        // The flag search's first file: runFlagSearch hands over to the
        // maintenance searches instead of the main menu.
        app.flagSearchPending = false;
        return ScreenId::mainMenu;
    }
    // The first flag file missing ends the flag search as a walk would end
    // (a walk loads its later files itself, in search/search_loop.cpp).
    if (app.flagSearchPending) {
        app.flagSearchPending = false;
        return ScreenId::noMoreFiles;
    }

    const ScreenId next = showDiskError(app);
    // What a file that ends early left is no one's unsaved work.
    if (error == LoadError::inputPastEnd && next == ScreenId::logoAndFirstMenu)
        noteSaved(store, store.savedPath);
    return next;
}

ScreenId showDiskError(App& app) {
    RecordStore& store = app.store;
    showErrorBox(app, 15, "** ERROR ** Disk or other type..", "[ENTER] to continue");
    if (anyOfFirstFiveRecordsLoaded(store)) return ScreenId::mainMenu;
    store.fieldCount = 0;
    store.workingPath.clear();
    return ScreenId::logoAndFirstMenu;
}

ScreenId runAskSaveName(App& app) {
    Screen& scr = app.scr();
    const ColorRoles& roles = app.colors();
    RecordStore& store = app.store;
    bool newName = store.currentFileName.empty();
    if (!newName) {
        scr.clear();
        drawPromptBox(app.con, roles);
        scr.printAt(12, 17, "Save file under filename of ");
        writeIn(app.con, roles, roles.accent, 12, 45, fitText(store.currentFileName, 16));
        scr.print(" ? (Y/N)");
        scr.printAt(25, 33, "[Esc] for menu");
        const auto keep = waitYesNo(app.con, true);
        if (!keep) return ScreenId::mainMenu;
        newName = !*keep;
    }
    if (newName) {
        drawDepartmentList(app.con, app.config);
        std::optional<std::string> name;
        if (store.flagFileMode) {
            scr.printAt(23, 18, "Enter new filename (1001-1012 + .EXTENSION) ");
            name = enterFileName(app, 62);
        } else {
            scr.printAt(21, 1,
                        "If Maint.Flag File, Use Filename 1001-1012 / 1101-1112 / 1201-1212 Etc. + .Ext");
            scr.printAt(23, 15, "Enter New Filename ");
            writeIn(app.con, roles, roles.accent, 23, 34, "(YYMM.EXT)");
            scr.print(":");
            name = enterFileName(app, 45);
        }
        if (!name) return ScreenId::mainMenu;
        store.currentFileName = *name;
    }
    if (!askDrive(app, newName)) return newName ? ScreenId::mainMenu : ScreenId::logoAndFirstMenu;
    scr.clear();
    store.workingPath = store.currentDrive + store.currentFileName;
    return saveDataFile(app);
}

ScreenId saveDataFile(App& app) {
    Screen& scr = app.scr();
    RecordStore& store = app.store;
    scr.clear();
    scr.printAt(12, 29, "Saving ");
    writeIn(app.con, app.colors(), app.colors().accent, 12, 36, " " + store.workingPath + " ");
    if (writeDataFile(app.drives, store) != FileError::none) {
        showDiskOrPrinterError(app);
        app.quitAfterSave = false;
        return ScreenId::mainMenu;
    }
    store.workingPath = store.currentFileName;
    if (app.quitAfterSave) {
        app.quitAfterSave = false;
        endProgram(app.con, greyOnBlack);
        return ScreenId::exitProgram;
    }
    return ScreenId::mainMenu;
}

}  // namespace quendal
