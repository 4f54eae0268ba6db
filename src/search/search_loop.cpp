#include "search/search_loop.h"

#include "search/due_report.h"
#include "search/found_record.h"
#include "store/data_file.h"
#include "store/due.h"
#include "store/file_sequence.h"
#include "ui/kit.h"
#include "ui/number_format.h"

namespace quendal {

namespace {

bool isWalkOfNames(int type) {
    return type == searchType::scanFiles || type == searchType::totalFiles;
}

// Clears the store and loads the next month's file from the walk's drive.
// Whatever was unsaved in the file left is lost, as the walk's prompt warned;
// nothing is ever written. False when there is no next file or it cannot be
// loaded.
bool loadNextWalkFile(App& app) {
    RecordStore& store = app.store;
    const auto next = nextWalkFile(store.currentFileName, store.currentExtension);
    if (!next) return false;
    store.currentFileName = *next;
    clearStore(store, FileName::kept);
    // A walk only reads: it holds no file, and a save after it is checked.
    app.hold.release();

    // On a screen the walk has just cleared. The notice goes to the terminal
    // only before a read that would wait for the disk: a walk over files the
    // system holds in memory takes no time worth a notice, and writes nothing
    // to the terminal until it stops.
    app.scr().printAt(1, 1, "Loading ");
    writeIn(app.con, app.colors(), app.colors().accent, 1, 9, *next);
    store.workingPath = app.search.walkDrive + *next;
    if (readDataFile(app.drives, store, nullptr, [&] { app.con.show(); }) != LoadError::none)
        return false;
    store.currentDrive = app.search.walkDrive;
    store.workingPath = store.currentFileName;
    return true;
}

bool selectedForDueSearch(const App& app, double flag) {
    if (app.search.searchType == searchType::duePrint && app.flagReport.printAllFlags)
        return isPrintedByPrintAll(flag);
    return isDue(flag, app.todayNumber);
}

}  // namespace

void beginWalk(App& app) {
    app.search.walkActive = true;
    app.search.walkDrive = app.store.currentDrive;
}

void drawSearchTotal(App& app) {
    app.scr().printAt(11, 27,
                      "Numeric Total is  " + formatPattern(app.search.runningTotal, "######,.##"));
}

ScreenId runSearchLoop(App& app) {
    SearchState& s = app.search;
    const int type = s.searchType;
    s.inSearch = true;
    for (;;) {
        const int count = app.store.recordCount;
        for (int r = s.searchFrom; r <= count; ++r) {
            const Record& record = app.store.record(r);
            if (type == searchType::dueScan || type == searchType::duePrint) {
                if (!selectedForDueSearch(app, record.number)) continue;
                if (type == searchType::duePrint) {
                    s.searchFrom = r + 1;
                    if (printReportEntry(app, record) != ReportStep::printed)
                        return ScreenId::mainMenu;
                    continue;
                }
            } else {
                if (!matchesName(record, s.searchName)) continue;
                s.runningTotal += record.number;
                if (s.totalsMode) {
                    s.searchFrom = r + 1;
                    continue;
                }
            }
            app.currentRecord = r;
            if (showFoundRecord(app) == FoundRecordExit::leave) return ScreenId::mainMenu;
            s.searchFrom = r + 1;
        }

        app.scr().clear();
        if (type == searchType::totalThisFile) {
            s.totalsMode = false;
            return ScreenId::searchCompleted;
        }
        if (!s.walkActive) return ScreenId::searchCompleted;
        if (isWalkOfNames(type) && fileNumberOf(app.store.currentFileName) == s.lastFileNumber)
            return ScreenId::searchCompleted;
        if (!loadNextWalkFile(app)) return ScreenId::noMoreFiles;
        s.searchFrom = 1;
    }
}

ScreenId runSearchCompleted(App& app) {
    SearchState& s = app.search;
    Screen& scr = app.scr();
    scr.setColor(app.colors().normal);
    scr.clear();
    if (s.searchType >= searchType::scanThisFile && s.searchType <= searchType::totalFiles)
        drawSearchTotal(app);
    writeIn(app.con, app.colors(), app.colors().accent, 12, 11,
            "Search Completed...Press [M] Menu  or  [S] Search Again");
    for (;;) {
        const Key key = app.con.waitKey();
        if (key.is(keys::esc) || key.letter('M')) return ScreenId::mainMenu;
        if (key.letter('S')) {
            s.searchFrom = 1;
            s.runningTotal = 0;
            s.totalsMode = false;
            s.walkActive = false;
            return ScreenId::searchMenu;
        }
        app.con.beep();
    }
}

}  // namespace quendal
