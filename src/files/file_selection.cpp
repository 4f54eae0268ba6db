/*
 * Leads the user from a department and a drive to a file path and loads it, whether for an old
 * file, a blank template or the first flag file. Each step leaves its answer in app.store for the
 * next: the department gives the extension, the drive question gives the drive, and the two are
 * joined with a file name into workingPath, which showLoading reads. The order therefore matters.
 * A step that is cancelled tidies what it set and its caller returns the screen to go to.
 */
#include "files/file_selection.h"

#include "files/directory_listing.h"
#include "files/file_dialogs.h"
#include "store/limits.h"
#include "ui/edit_line.h"
#include "ui/highlight_menu.h"
#include "ui/kit.h"

namespace quendal {

namespace {

// flagFileMode is dropped only together with a pending search. Once the first flag file has
// loaded, loadDataFile has cleared flagSearchPending, so a later Esc leaves the mode on.
void cancelPendingFlagSearch(App& app) {
    if (!app.flagSearchPending) return;
    app.flagSearchPending = false;
    app.store.flagFileMode = false;
}

// Both end rows are included, and the blanks take the colour in force, so callers set it first.
void blankArea(Screen& scr, int firstRow, int lastRow, int col, int width) {
    for (int row = firstRow; row <= lastRow; ++row) scr.printAt(row, col, std::string(width, ' '));
}

// No file of the department, or the drive could not be read.
ScreenId directoryError(App& app) {
    Screen& scr = app.scr();
    scr.clear();
    app.con.beep();
    drawWideMessageBox(app.con, app.colors());
    scr.locate(12, 12);
    scr.print(app.store.currentExtension);
    scr.print(" Data data was not found on drive ");
    scr.print(app.store.currentDrive);
    scr.print("  [ENTER] to continue");
    waitForEnter(app.con, wideBoxRight - 1);
    scr.clear();
    return ScreenId::logoAndFirstMenu;
}

// The notice of another copy's hold on a template or the first flag file; a
// no leaves as Esc at the drive question does.
bool declinedAsHeld(App& app) {
    // The question lets go of this copy's own hold before it is asked, and a no does not take it
    // back.
    if (confirmLoadWhenHeld(app, app.store.workingPath)) return false;
    // Back to the bare name without the drive, as askDrive leaves it on Esc.
    app.store.workingPath = app.store.currentFileName;
    app.store.currentDrive.clear();
    cancelPendingFlagSearch(app);
    return true;
}

}  // namespace

bool confirmDiscard(App& app) {
    Screen& scr = app.scr();
    scr.clear();
    app.con.beep();
    scr.setColor(app.colors().accent);
    scr.printAt(12, 7, "A data file is currently in memory. Ok to clear old file ? (Y/N)");
    for (;;) {
        const Key key = app.con.waitKey();
        // Set back before the key is judged, so that both answers return with the normal colour in
        // force.
        scr.setColor(app.colors().normal);
        if (key.is(keys::esc) || key.letter('N')) return false;
        if (key.letter('Y')) {
            // A walk in progress keeps its current file name through the clearing; otherwise the
            // name goes with the data.
            clearStore(app.store, app.search.walkActive ? FileName::kept : FileName::cleared);
            // The data has left memory, so other copies must no longer be told that the file is in
            // use here.
            app.hold.release();
            return true;
        }
        app.con.beep();
    }
}

// True with currentExtension set. Esc gives false and empties the path, name and extension, so
// that no half-made choice reaches a later load or save.
bool selectDepartment(App& app) {
    Screen& scr = app.scr();
    const ColorRoles& roles = app.colors();
    scr.setColor(roles.normal);
    blankArea(scr, 3, 16, 50, 27);
    scr.setColor(roles.frame);
    drawSingleBox(scr, 3, 50, 24, 73);

    std::vector<std::string> names;
    // Cut to the box, whose right side stands in column 73.
    for (const Department& d : app.config.departments) names.push_back(fitText(d.name, 21));
    // The 20 names start on row 4 and end on row 23, inside the frame on rows 3 and 24. The first
    // row is also the offset taken off r.row below: row 7 picks departments[3].
    HighlightMenu menu(52, 4, names);
    menu.draw(app.con, roles);
    for (;;) {
        const auto r = menu.run(app.con, roles);
        if (r.event == HighlightMenu::Event::enter) {
            app.store.currentExtension = app.config.departments[r.row - 4].extension;
            return true;
        }
        if (r.event == HighlightMenu::Event::key && r.key.is(keys::esc)) {
            scr.setColor(roles.accent);
            blankArea(scr, 3, 24, 50, 25);
            app.store.workingPath.clear();
            app.store.currentFileName.clear();
            app.store.currentExtension.clear();
            cancelPendingFlagSearch(app);
            return false;
        }
    }
}

// True with currentDrive set as a letter and a colon. Esc empties the drive, and escDrops says
// whether it also ends a pending flag search; the new-name save dialogue passes nothing so that
// the search state survives.
bool askDrive(App& app, EscDrops escDrops) {
    Screen& scr = app.scr();
    const ColorRoles& roles = app.colors();
    const std::string& defaultDrive = app.config.defaultDrive;
    scr.clear();
    scr.printAt(12, 10, "Press A, B, C, D for drive or [SPACEBAR] for Default Drive ");
    scr.setColor(roles.accent);
    scr.print(defaultDrive);
    // The key names are written again in accent over the prompt already on the row, so these
    // columns must move with its wording: it starts in column 10, which puts A in 16 and SPACEBAR
    // in 41.
    scr.printAt(12, 16, "A");
    scr.printAt(12, 19, "B");
    scr.printAt(12, 22, "C");
    scr.printAt(12, 25, "D");
    scr.printAt(12, 41, "SPACEBAR");
    scr.setColor(roles.normal);
    for (;;) {
        const Key key = app.con.waitKey();
        if (key.is(keys::esc)) {
            app.store.workingPath = app.store.currentFileName;
            app.store.currentDrive.clear();
            if (escDrops == EscDrops::flagSearch) cancelPendingFlagSearch(app);
            return false;
        }
        std::string letter;
        if (key.is(keys::space))
            letter = defaultDrive;
        else if (!key.extended())
            letter = std::string(1, char(upperCaseChar(key.code)));
        // The default drive passes the same test as a typed letter: C becomes "C:", while an empty
        // or longer setting beeps. An extended key leaves letter empty and beeps too.
        if (letter.size() == 1 && letter[0] >= 'A' && letter[0] <= 'D') {
            app.store.currentDrive = letter + ":";
            return true;
        }
        app.con.beep();
    }
}

ScreenId runLoadOldFile(App& app) {
    if (hasData(app.store)) {
        if (!confirmDiscard(app)) return ScreenId::logoAndFirstMenu;
        // confirmDiscard left only its question on the screen, and the department box is drawn
        // beside the logo.
        drawLogoScreen(app.con, app.colors());
    }
    if (!selectDepartment(app)) return ScreenId::firstMenu;
    if (!askDrive(app, EscDrops::flagSearch)) return ScreenId::logoAndFirstMenu;

    Screen& scr = app.scr();
    const ColorRoles& roles = app.colors();
    scr.clear();
    scr.setColor(roles.accent);
    scr.printAt(1, 31, "QDL Files on drive " + app.store.currentDrive);
    scr.setColor(roles.frame);
    scr.printAt(2, 1, doubleRule);
    scr.newline();
    scr.setColor(roles.accent);
    if (!listDirectory(scr, app.drives, app.store.currentDrive, app.store.currentExtension))
        return directoryError(app);
    scr.setColor(roles.frame);
    scr.print(doubleRule);
    scr.newline();
    scr.setColor(roles.normal);
    scr.newline();
    scr.tab(23);
    scr.print("Enter filename plus extension: ");
    // Measured from where the prompt ended, so a full-length name fits if the prompt changes.
    app.stopColumn = entryStop(scr.col(), maxFileNameLength);
    const auto name = editLine(app.con, app.stopColumn);
    if (!name) return ScreenId::mainMenu;
    // Asked before the name is stored, so a no leaves currentFileName and workingPath as they
    // were.
    if (!confirmLoadWhenHeld(app, app.store.currentDrive + *name)) return ScreenId::mainMenu;
    app.store.currentFileName = *name;
    app.store.workingPath = app.store.currentDrive + *name;
    return showLoading(app);
}

ScreenId runBlankTemplate(App& app) {
    if (hasData(app.store)) {
        if (!confirmDiscard(app)) return ScreenId::logoAndFirstMenu;
        app.scr().clear();
    }
    drawLogoScreen(app.con, app.colors());
    if (!selectDepartment(app)) return ScreenId::firstMenu;
    // Set before the drive question, because Esc there copies currentFileName into workingPath.
    // With extension ABC and drive B, the path below becomes B:TEMPLATE.ABC.
    app.store.currentFileName = "TEMPLATE." + app.store.currentExtension;
    if (!askDrive(app, EscDrops::flagSearch)) return ScreenId::logoAndFirstMenu;
    app.scr().clear();
    app.store.workingPath = app.store.currentDrive + app.store.currentFileName;
    if (!declinedAsHeld(app)) return showLoading(app);
    return ScreenId::logoAndFirstMenu;
}

ScreenId runFlagSearch(App& app) {
    app.store.flagFileMode = true;
    // Both flags go up before the questions, so that Esc at either can take them down together.
    // loadDataFile also reads this one, to send a failed first load to noMoreFiles instead of the
    // disk error box.
    app.flagSearchPending = true;
    drawLogoScreen(app.con, app.colors());
    if (!selectDepartment(app)) return ScreenId::firstMenu;
    app.store.currentFileName = app.config.flagStartFile + "." + app.store.currentExtension;
    if (!askDrive(app, EscDrops::flagSearch)) return ScreenId::logoAndFirstMenu;
    app.scr().clear();
    app.store.workingPath = app.store.currentDrive + app.store.currentFileName;
    if (declinedAsHeld(app)) return ScreenId::logoAndFirstMenu;
    // Nothing of an earlier search carries into this one, not even to the
    // no-more-files screen of a first file that is missing.
    app.search = SearchState{};
    app.flagReport = FlagReportState{};
    const ScreenId next = showLoading(app);
    // Loaded: the maintenance searches take over instead of the main menu.
    return next == ScreenId::mainMenu ? ScreenId::restrictedSearchMenu : next;
}

}  // namespace quendal
