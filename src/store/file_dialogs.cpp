#include "store/file_dialogs.h"

#include <algorithm>
#include <ctime>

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

// A failure message with its prompt right after it, then a line ended by
// Enter. The prompt box holds it where it fits inside the box's right side at
// column 70; a longer one gets the wide message box, its text in the same
// place. The bare file name is the working path again.
void showErrorBox(App& app, int col, std::string_view message, std::string_view prompt) {
    constexpr int promptBoxInnerEnd = 69;
    Screen& scr = app.scr();
    scr.clear();
    app.store.workingPath = app.store.currentFileName;
    const auto end = static_cast<std::size_t>(col) + message.size() + prompt.size() - 1;
    if (end <= promptBoxInnerEnd)
        drawPromptBox(app.con, app.colors());
    else
        drawWideMessageBox(app.con, app.colors());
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
    app.con.show();
    return loadDataFile(app);
}

ScreenId loadDataFile(App& app) {
    RecordStore& store = app.store;
    const std::string path = store.workingPath;
    const LoadError error = readDataFile(app.drives, store);
    if (error == LoadError::none || error == LoadError::inputPastEnd) holdFile(app, path);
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
    if (error == LoadError::inputPastEnd && next == ScreenId::logoAndFirstMenu) {
        noteSaved(store, store.savedPath);
        app.hold.release();
    }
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

namespace {

ScreenId save(App& app, bool overwrite);

// The dialogue's new name, its drive and the save. Esc at either leaves for
// the main menu with nothing saved, also when a quit asked for the save.
ScreenId saveUnderNewName(App& app) {
    Screen& scr = app.scr();
    const ColorRoles& roles = app.colors();
    RecordStore& store = app.store;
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
    if (name) store.currentFileName = *name;
    if (!name || !askDrive(app, true)) {
        app.quitAfterSave = false;
        return ScreenId::mainMenu;
    }
    scr.clear();
    store.workingPath = store.currentDrive + store.currentFileName;
    return saveDataFile(app);
}

// The file to be saved over holds what another copy saved since this one
// read it: the user chooses to replace it, to save under a new name, or to
// leave both as they are.
ScreenId askAboutChangedFile(App& app) {
    RecordStore& store = app.store;
    showChangedOnDisk(app, store.currentFileName, true);
    for (;;) {
        const Key key = app.con.waitKey();
        if (key.letter('O')) return save(app, true);
        if (key.letter('N')) {
            store.workingPath = store.currentFileName;
            return saveUnderNewName(app);
        }
        if (key.is(keys::esc)) {
            store.workingPath = store.currentFileName;
            app.quitAfterSave = false;
            return ScreenId::mainMenu;
        }
        app.con.beep();
    }
}

ScreenId save(App& app, bool overwrite) {
    Screen& scr = app.scr();
    RecordStore& store = app.store;
    scr.clear();
    scr.printAt(12, 29, "Saving ");
    writeIn(app.con, app.colors(), app.colors().accent, 12, 36, " " + store.workingPath + " ");
    app.con.show();  // a save may wait for another copy's save of the file
    const FileError error = writeDataFile(app.drives, store, overwrite);
    if (error == FileError::changedOnDisk) return askAboutChangedFile(app);
    if (error != FileError::none) {
        showDiskOrPrinterError(app);
        app.quitAfterSave = false;
        return ScreenId::mainMenu;
    }
    holdFile(app, store.workingPath);
    store.workingPath = store.currentFileName;
    if (app.quitAfterSave) {
        app.quitAfterSave = false;
        endProgram(app.con, greyOnBlack);
        return ScreenId::exitProgram;
    }
    return ScreenId::mainMenu;
}

// Room for a text centred between the sides of the wide prompt box.
int centredInBox(std::size_t length) {
    return 2 + (77 - static_cast<int>(std::min<std::size_t>(length, 77))) / 2;
}

// A notice of another copy's doing: the wide prompt box, a beep, and the
// text centred in accent on its first row; what answers it goes on row 14.
void drawSharingNotice(App& app, std::string_view text) {
    app.scr().clear();
    drawWidePromptBox(app.con, app.colors());
    app.con.beep();
    writeIn(app.con, app.colors(), app.colors().accent, 12, centredInBox(text.size()), text);
}

}  // namespace

ScreenId runAskSaveName(App& app) {
    Screen& scr = app.scr();
    const ColorRoles& roles = app.colors();
    RecordStore& store = app.store;
    if (store.currentFileName.empty()) return saveUnderNewName(app);
    scr.clear();
    drawPromptBox(app.con, roles);
    scr.printAt(12, 17, "Save file under filename of ");
    writeIn(app.con, roles, roles.accent, 12, 45, fitText(store.currentFileName, 16));
    scr.print(" ? (Y/N)");
    scr.printAt(25, 33, "[Esc] for menu");
    const auto keep = waitYesNo(app.con, true);
    if (!keep) return ScreenId::mainMenu;
    if (!*keep) return saveUnderNewName(app);
    if (!askDrive(app, false)) return ScreenId::logoAndFirstMenu;
    scr.clear();
    store.workingPath = store.currentDrive + store.currentFileName;
    return saveDataFile(app);
}

ScreenId saveDataFile(App& app) {
    return save(app, false);
}

void holdFile(App& app, std::string_view dosPath) {
    std::filesystem::path file;
    if (app.drives.locate(dosPath, file) == FileError::none)
        app.hold.take(file, std::time(nullptr));
    else
        app.hold.release();
}

void showChangedOnDisk(App& app, std::string_view name, bool offerNewName) {
    const ColorRoles& roles = app.colors();
    drawSharingNotice(
        app, "** WARNING ** " + fitText(name, 12) + " was changed on disk since it was loaded");
    if (offerNewName) {
        const std::string_view line = "[O] Overwrite   [N] New filename   [ESC] for menu";
        const int col = centredInBox(line.size());
        drawKeyLegendAt(app.con, roles, 14, col, line,
                        {{col, "[O]"}, {col + 16, "[N]"}, {col + 35, "[ESC]"}});
    } else {
        const std::string_view line = "[O] Overwrite   [ESC] for menu";
        const int col = centredInBox(line.size());
        drawKeyLegendAt(app.con, roles, 14, col, line, {{col, "[O]"}, {col + 16, "[ESC]"}});
    }
}

bool confirmLoadWhenHeld(App& app, std::string_view dosPath) {
    // This copy's own hold would show as another's; what it held is going.
    app.hold.release();
    std::filesystem::path file;
    if (app.drives.locate(dosPath, file) != FileError::none) return true;
    const std::optional<Holder> holder = findHolder(file);
    if (!holder) return true;

    DosName dos;
    const std::string name = parseDosPath(dosPath, dos) ? dos.name : std::string(dosPath);
    const std::string user = holder->user.empty() ? "?" : fitText(holder->user, 16);
    const std::string head = fitText(name, 12) + " is in use by " + user + " on ";
    const std::string clock = sinceClock(holder->since);
    const std::string tail = " since " + (clock.empty() ? "--:--" : clock);
    const int room = 77 - static_cast<int>(head.size() + tail.size());
    const std::string host = holder->host.empty() ? "?" : fitText(holder->host, room);
    drawSharingNotice(app, head + host + tail);
    const std::string_view question = "Load it anyway ? (Y/N)";
    app.scr().printAt(14, centredInBox(question.size()), question);
    const auto answer = waitYesNo(app.con, true);
    app.scr().clear();
    return answer.value_or(false);
}

}  // namespace quendal
