/*
 * Browses the records in the store one at a time and lets keys change, insert, delete or print
 * them. app.currentRecord, counted from 1, is the state shared with the display and edit calls.
 * runScanFile sets it to 1 and enters the key loop directly, while runEditRecord sets it from a
 * typed number and returns the id of the scan screen. The loop clamps it on entry and goes to the
 * main menu when the store is empty.
 */
#include "records/scan_edit.h"

#include <algorithm>
#include <cmath>

#include "state/key_search_names.h"
#include "state/record_display.h"
#include "state/record_sheet.h"
#include "store/limits.h"
#include "ui/edit_line.h"
#include "ui/kit.h"
#include "ui/number_format.h"

namespace quendal {

namespace {

void drawKeyLines(App& app) {
    drawKeyLegend(app.con, app.colors(), 21,
                  " [ ] Scan Fwd   [ ] Scan Back   [ ] Edit   [ ] Insert   [  ] Delete   [ ] Menu ",
                  {{3, "F"}, {18, "B"}, {34, "E"}, {45, "I"}, {58, "F3"}, {72, "M"}});
    drawKeyLegend(app.con, app.colors(), 25,
                  "  ) Add to Total     ) Subtotal     ) Edit Numeric     ) Print     ) Key Words",
                  {{2, "A"}, {21, "S"}, {36, "N"}, {55, "P"}, {67, "K"}});
}

void drawScreen(App& app) {
    showRecord(app);
    drawKeyLines(app);
}

}  // namespace

ScreenId runScanFile(App& app) {
    app.currentRecord = 1;
    return runScanCurrentRecord(app);
}

ScreenId runScanCurrentRecord(App& app) {
    RecordStore& store = app.store;
    if (store.recordCount < 1) return ScreenId::mainMenu;
    app.currentRecord = std::clamp(app.currentRecord, 1, store.recordCount);
    drawScreen(app);
    for (;;) {
        const Key k = app.con.waitKey();
        if (k.letter('N')) {
            changeNumeric(app);
            continue;
        }
        if (k.letter('A')) {
            addToTotal(app);
            continue;
        }
        if (k.letter('S')) {
            showSubtotal(app);
            continue;
        }
        // N, A and S have continued by now, so they keep the legend on row 25. The keys below lose
        // that row, and a branch that stays on this screen must bring it back through drawKeyLines
        // or drawScreen.
        clearRow(app.con, 25);
        int& p = app.currentRecord;
        if (k.letter('E')) {
            changeField(app);
            drawKeyLines(app);
            continue;
        }
        if (k.letter('M') || k.is(keys::esc)) return ScreenId::mainMenu;
        if (k.letter('F') || k.is(keys::space)) {
            // Browsing wraps round: with 5 records, F at 5 goes to 1 and B at 1 goes to 5.
            p = p == store.recordCount ? 1 : p + 1;
        } else if (k.letter('B')) {
            p = p == 1 ? store.recordCount : p - 1;
        } else if (k.letter('I')) {
            if (!insertBlankRecord(store, p)) app.con.beep();
        } else if (k.isExt(scan::f3)) {
            // Tested before the deletion, while p and the count still describe the same store.
            // Deleting record 5 of 5 leaves for the menu; so does deleting a sole record, which
            // keeps the loop from showing an empty store.
            const bool wasLast = p == store.recordCount;
            deleteRecord(store, p);
            if (wasLast) return ScreenId::mainMenu;
        } else if (k.letter('P')) {
            clearRow(app.con, 21);
            // On success only the two cleared legend rows need redrawing; on failure control falls
            // through to the full redraw.
            if (printRecordSheet(app)) {
                drawKeyLines(app);
                continue;
            }
        } else if (k.letter('K') || k.isExt(scan::f1)) {
            clearRow(app.con, 21);
            showKeySearchNames(app);
        } else {
            app.con.beep();
        }
        drawScreen(app);
    }
}

ScreenId runEditRecord(App& app) {
    Screen& s = app.scr();
    s.setColor(app.colors().normal);
    s.clear();
    drawSmallPromptBox(app.con, app.colors());
    s.printAt(12, 29, "Record number to edit? ");
    constexpr int numberColumn = 52;
    s.locate(12, numberColumn);
    app.stopColumn = entryStop(numberColumn, recordNumberDigits);
    const auto typed = editNumberLine(app.con, app.stopColumn);
    if (!typed) return ScreenId::mainMenu;
    const double n = leadingNumber(*typed);
    // The range is tested before the fraction is dropped: with 5 records, 0.5 and 5.5 are both
    // refused. An empty store refuses any number.
    if (n < 1 || n > app.store.recordCount) {
        s.clear();
        app.con.beep();
        drawPromptBox(app.con, app.colors());
        s.printAt(12, 17, "Record");
        s.print(plainNumber(n));
        s.print("is not on file !");
        s.print("    [ENTER] for menu");
        waitForEnter(app.con, promptBoxRight - 1);
        return ScreenId::mainMenu;
    }
    // A number with a fraction stands for its whole part: 2.5 is record 2.
    app.currentRecord = static_cast<int>(std::trunc(n));
    return ScreenId::scanCurrentRecord;
}

}  // namespace quendal
