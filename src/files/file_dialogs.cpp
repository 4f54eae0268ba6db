#include "files/file_dialogs.h"

#include <algorithm>
#include <ctime>
#include <utility>
#include <vector>

#include "files/department_list.h"
#include "files/file_selection.h"
#include "files/merge_dialogs.h"
#include "store/data_file.h"
#include "store/limits.h"
#include "store/plain_paths.h"
#include "ui/edit_line.h"
#include "ui/kit.h"

namespace quendal {

namespace {

// A file name takes its 8.3 characters, whatever column the entry starts in.
std::optional<std::string> enterFileName(App& app, int startColumn) {
    app.scr().locate(app.scr().row(), startColumn);
    app.stopColumn = entryStop(startColumn, maxFileNameLength);
    return editLine(app.con, app.stopColumn);
}

}  // namespace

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

namespace {

ScreenId save(App& app, IfChanged ifChanged);

// Another copy holds the file that a save under a new name would replace:
// "NAME is in use by USER on HOST since HH:MM" and "Replace it anyway ? (Y/N)".
// True to save (also when no one holds it, or the file is not there to be
// replaced).
bool confirmReplaceWhenHeld(App& app, std::string_view dosPath);

// The dialogue's new name, its drive and the save. Esc at either leaves for
// the main menu with nothing saved, also when a quit asked for the save. A
// name that another copy holds is asked about first; a no asks for the name
// again.
ScreenId askNewNameAndSave(App& app) {
    Screen& scr = app.scr();
    const ColorRoles& roles = app.colors();
    RecordStore& store = app.store;
    for (;;) {
        drawDepartmentList(app.con, app.config);
        std::optional<std::string> name;
        if (store.flagFileMode) {
            scr.printAt(23, 18, "Enter new filename (1001-1012 + .EXTENSION) ");
            name = enterFileName(app, 62);
        } else {
            scr.printAt(
                21, 1,
                "If Maint.Flag File, Use Filename 1001-1012 / 1101-1112 / 1201-1212 Etc. + .Ext");
            scr.printAt(23, 15, "Enter New Filename ");
            writeIn(app.con, roles, roles.accent, 23, 34, "(YYMM.EXT)");
            scr.print(":");
            name = enterFileName(app, 45);
        }
        if (name) store.currentFileName = *name;
        if (!name || !askDrive(app, EscDrops::nothing)) {
            app.quitAfterSave = false;
            return ScreenId::mainMenu;
        }
        scr.clear();
        store.workingPath = store.currentDrive + store.currentFileName;
        if (confirmReplaceWhenHeld(app, store.workingPath)) return saveDataFile(app);
        store.workingPath = store.currentFileName;
    }
}

ScreenId askAboutChangedFile(App& app) {
    return answerChangedFile(app, std::nullopt);
}

ScreenId save(App& app, IfChanged ifChanged) {
    Screen& scr = app.scr();
    RecordStore& store = app.store;
    scr.clear();
    scr.printAt(12, 29, "Saving ");
    writeIn(app.con, app.colors(), app.colors().accent, 12, 36, " " + store.workingPath + " ");
    app.con.show();  // a save may wait for another copy's save of the file
    SaveWait wait(app, store.currentFileName);
    clearFailureReason();
    const FileError error = writeDataFile(app.drives, store, ifChanged, wait.pause());
    if (error == FileError::lockNotHad) return stoppedWaiting(app, wait, store.currentFileName);
    if (error == FileError::changedOnDisk) return askAboutChangedFile(app);
    if (error != FileError::none) {
        showDiskOrPrinterError(app);
        app.quitAfterSave = false;
        return ScreenId::mainMenu;
    }
    return finishSave(app);
}

}  // namespace

ScreenId saveUnderNewName(App& app) {
    return askNewNameAndSave(app);
}

ScreenId answerChangedFile(App& app, const std::optional<std::string>& mergeRefused) {
    RecordStore& store = app.store;
    std::filesystem::path file;
    std::optional<LastWriter> writer;
    if (app.drives.locate(store.workingPath, file) == FileError::none) writer = lastWriter(file);
    // A merge refused says why in the warning's place, and M is no longer offered.
    showChangedOnDisk(app, mergeRefused ? *mergeRefused : changedOnDiskText(store.currentFileName),
                      writer, {.merge = !mergeRefused, .newName = true});
    for (;;) {
        const Key key = app.con.waitKey();
        if (key.letter('M') && !mergeRefused) return mergeAndSave(app);
        if (key.letter('O')) return save(app, IfChanged::overwrite);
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

ScreenId finishSave(App& app) {
    RecordStore& store = app.store;
    holdFile(app, store.workingPath);
    store.workingPath = store.currentFileName;
    if (app.quitAfterSave) {
        app.quitAfterSave = false;
        endProgram(app.con, greyOnBlack);
        return ScreenId::exitProgram;
    }
    return ScreenId::mainMenu;
}

ScreenId stoppedWaiting(App& app, const SaveWait& wait, std::string_view name) {
    app.store.workingPath = app.store.currentFileName;
    app.quitAfterSave = false;
    if (!wait.escaped())
        showDiskOrPrinterError(app, "[ENTER] for menu",
                               std::string(name) + " is being saved by another copy; try again");
    return ScreenId::mainMenu;
}

LockPause SaveWait::pause() {
    return [this] { return wait(); };
}

namespace {

int msOfDay(const LocalTime& t) {
    return ((t.hour * 60 + t.minute) * 60 + t.second) * 1000 + t.millisecond;
}

}  // namespace

bool SaveWait::wait() {
    constexpr int dayMs = 24 * 60 * 60 * 1000;
    constexpr int sliceMs = 100;
    const int now = msOfDay(app_.con.now());
    if (startMs_ < 0) startMs_ = now;
    const int elapsed = (now - startMs_ + dayMs) % dayMs;
    if (elapsed >= saveLockLimit.count()) return false;
    if (elapsed >= 1000 && !shown_) {
        shown_ = true;
        drawSharingNotice(app_, "Waiting for another copy to finish saving " +
                                    fitText(name_, int(maxFileNameLength)) + "...");
        const std::string_view line = "[ESC] to stop";
        drawBracketedLegend(app_.con, app_.colors(), 14, centredInBox(line.size()), line);
    }
    // The wait itself: keys are heard, and a hang-up ends it (InputClosed).
    if (const std::optional<Key> key = app_.con.poll(sliceMs)) {
        if (key->is(keys::esc)) {
            escaped_ = true;
            return false;
        }
        app_.con.beep();
    }
    return true;
}

void drawSharingNotice(App& app, std::string_view text) {
    app.scr().clear();
    drawWidePromptBox(app.con, app.colors());
    app.con.beep();
    writeIn(app.con, app.colors(), app.colors().accent, 12, centredInBox(text.size()),
            fitText(text, 77));
}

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
    const auto keep = waitYesNo(app.con, YesNoEsc::cancels);
    if (!keep) return ScreenId::mainMenu;
    if (!*keep) return saveUnderNewName(app);
    if (!askDrive(app, EscDrops::flagSearch)) return ScreenId::logoAndFirstMenu;
    scr.clear();
    store.workingPath = store.currentDrive + store.currentFileName;
    return saveDataFile(app);
}

ScreenId saveDataFile(App& app) {
    return save(app, IfChanged::keep);
}

void holdFile(App& app, std::string_view dosPath) {
    std::filesystem::path file;
    if (app.drives.locate(dosPath, file) == FileError::none)
        app.hold.take(file, std::time(nullptr));
    else
        app.hold.release();
}

std::string changedOnDiskText(std::string_view name) {
    return "** WARNING ** " + fitText(name, int(maxFileNameLength)) +
           " was changed on disk since it was loaded";
}

void showChangedOnDisk(App& app, std::string_view headline, const std::optional<LastWriter>& writer,
                       ChangedFileKeys offered) {
    drawSharingNotice(app, headline);
    if (writer) {
        const std::string clock = sinceClock(writer->at);
        const std::string user = writer->user.empty() ? "?" : fitText(writer->user, 16);
        const std::string head = "by " + user + " on ";
        const std::string tail = " at " + (clock.empty() ? "--:--" : clock);
        const int room = 77 - static_cast<int>(head.size() + tail.size());
        const std::string host = writer->host.empty() ? "?" : fitText(writer->host, room);
        writeCentredInBox(app, 13, head + host + tail);
    }
    // The keys offered, three blanks apart.
    std::string line;
    if (offered.merge) line += "[M] Merge   ";
    line += "[O] Overwrite   ";
    if (offered.newName) line += "[N] New filename   ";
    line += "[ESC] for menu";
    drawBracketedLegend(app.con, app.colors(), 14, centredInBox(line.size()), line);
}

namespace {

// "NAME is in use by USER on HOST since HH:MM", the day before the clock where
// the hold began on another day, and "and N more" where other copies hold it
// too; the host is cut so that it fits the wide box.
std::string inUseText(std::string_view name, const Holder& holder) {
    const std::string user = holder.user.empty() ? "?" : fitText(holder.user, 16);
    const std::string head =
        fitText(name, int(maxFileNameLength)) + " is in use by " + user + " on ";
    const std::string clock = sinceDayAndClock(holder.since, std::time(nullptr));
    std::string tail = " since " + (clock.empty() ? "--:--" : clock);
    if (holder.others > 0) tail += " and " + std::to_string(holder.others) + " more";
    const int room = 77 - static_cast<int>(head.size() + tail.size());
    const std::string host = holder.host.empty() ? "?" : fitText(holder.host, room);
    return head + host + tail;
}

std::string bareName(std::string_view dosPath) {
    DosName dos;
    return parseDosPath(dosPath, dos) ? dos.name : std::string(dosPath);
}

// The holder's notice over a question, answered Y or N (Esc as N).
bool askAboutHolder(App& app, std::string_view dosPath, const Holder& holder,
                    std::string_view question) {
    drawSharingNotice(app, inUseText(bareName(dosPath), holder));
    app.scr().printAt(14, centredInBox(question.size()), question);
    const auto answer = waitYesNo(app.con, YesNoEsc::cancels);
    app.scr().clear();
    return answer.value_or(false);
}

// A lock file that something else stands in for: told once, at the load,
// and the copy goes on as one without locks.
void tellSharingOff(App& app, std::string_view dosPath) {
    const std::string name = fitText(bareName(dosPath), int(maxFileNameLength));
    drawSharingNotice(app,
                      "Sharing is off for " + name + ": ." + name + ".lock is not a lock file");
    const std::string_view line = "[ENTER] to continue";
    drawBracketedLegend(app.con, app.colors(), 14, centredInBox(line.size()), line);
    for (;;) {
        if (app.con.waitKey().is(keys::enter)) break;
        app.con.beep();
    }
    app.scr().clear();
}

bool confirmReplaceWhenHeld(App& app, std::string_view dosPath) {
    std::filesystem::path file;
    if (app.drives.locate(dosPath, file) != FileError::none) return true;
    if (!entryExists(file)) return true;
    // This copy's own hold would show as another's.
    const bool ownHold = app.hold.holdsFile(file);
    if (ownHold) app.hold.release();
    const std::optional<Holder> holder = findHolder(file);
    const bool replace =
        !holder || askAboutHolder(app, dosPath, *holder, "Replace it anyway ? (Y/N)");
    if (ownHold) holdFile(app, dosPath);
    return replace;
}

}  // namespace

bool confirmLoadWhenHeld(App& app, std::string_view dosPath) {
    // This copy's own hold would show as another's; what it held is going.
    app.hold.release();
    std::filesystem::path file;
    if (app.drives.locate(dosPath, file) != FileError::none) return true;
    if (lockFileState(file) == LockFileState::notALockFile) {
        tellSharingOff(app, dosPath);
        return true;
    }
    const std::optional<Holder> holder = findHolder(file);
    if (!holder) return true;
    return askAboutHolder(app, dosPath, *holder, "Load it anyway ? (Y/N)");
}

}  // namespace quendal
