// Quitting, clearing the file, and going back to the first menu.
#include "app/menus.h"
#include "files/file_dialogs.h"
#include "files/file_selection.h"
#include "ui/kit.h"

namespace quendal {

namespace {

// Y saves and N ends the program at once; Esc and any other key lead to the main menu, even when
// Quit was chosen from the first menu.
ScreenId quitPrompt(App& app) {
    Screen& scr = app.scr();
    scr.clear();
    drawWideMessageBox(app.con, app.colors());
    writeIn(app.con, app.colors(), app.colors().accent, 12, 14,
            "Save this file before quitting ? (Y/N) or [ESC] Menu");
    const Key key = app.con.waitKey();
    if (key.letter('Y')) {
        // No name or drive is asked: workingPath is the bare file name here,
        // so the file goes to the current drive.
        app.quitAfterSave = true;
        return saveDataFile(app);
    }
    if (key.letter('N')) {
        app.quitAfterSave = false;
        endProgram(app.con, greyOnBlack);
        return ScreenId::exitProgram;
    }
    return ScreenId::mainMenu;
}

}  // namespace

// Only a store without data ends the program at once. With data, the answer to quitPrompt decides
// and `from` plays no part.
ScreenId runQuit(App& app, QuitFrom from) {
    if (hasData(app.store)) return quitPrompt(app);
    endProgram(app.con, from == QuitFrom::firstMenu ? whiteOnBlack : greyOnBlack);
    return ScreenId::exitProgram;
}

ScreenId runStartNewFile(App& app) {
    if (hasData(app.store)) {
        if (!confirmDiscard(app)) return ScreenId::mainMenu;
    } else {
        // Runs even though there is no data, to drop whatever else the store still carries; the
        // hold on the file goes with it.
        clearStore(app.store, app.search.walkActive ? FileName::kept : FileName::cleared);
        app.hold.release();
    }
    return ScreenId::logoAndFirstMenu;
}

// Asked whether or not the store has data; any key but Y leaves the store alone.
ScreenId runReturnToFirstMenuQuestion(App& app) {
    Screen& scr = app.scr();
    scr.clear();
    scr.printAt(12, 26, "OK to Clear All Data ?(Y/N)");
    if (app.con.waitKey().letter('Y')) return returnToFirstMenu(app);
    return ScreenId::mainMenu;
}

ScreenId returnToFirstMenu(App& app) {
    RecordStore& store = app.store;
    // walkActive is read here, so it must not be reset before this call. During a walk clearStore
    // is told to keep the file name, so the names are emptied separately below.
    clearStore(store, app.search.walkActive ? FileName::kept : FileName::cleared);
    app.hold.release();
    store.workingPath.clear();
    store.currentFileName.clear();
    store.currentExtension.clear();
    for (auto& name : store.fieldNames) name.clear();
    app.search.walkActive = false;
    app.search.searchType = 0;
    app.flagReport.printAllFlags = false;
    store.flagFileMode = false;
    app.flagSearchPending = false;
    return ScreenId::logoAndFirstMenu;
}

}  // namespace quendal
