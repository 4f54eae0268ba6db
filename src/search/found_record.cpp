/*
 * Shows the record a search stopped at and handles the keys of the command bar below it. The
 * search loop sets app.currentRecord before the call, then goes on with the next record on resume
 * or returns to the main menu on leave. Keys that disturb the bar or the record redraw what they
 * touched before the next key is read.
 */
#include "search/found_record.h"

#include "state/key_search_names.h"
#include "state/record_display.h"
#include "state/record_sheet.h"
#include "ui/kit.h"

namespace quendal {

namespace {

void drawSearchBar(App& app) {
    const ColorRoles& roles = app.colors();
    // The key positions are screen columns, not offsets in the text: the text starts at column 12,
    // so the gap at its 8th character is column 19.
    drawKeyLegendAt(app.con, roles, 21, 12,
                    "Press [        ] to continue search   [ ] Edit   [   ] Menu",
                    {{19, "SPACEBAR"}, {51, "E"}, {62, "ESC"}});
    drawKeyLegend(app.con, roles, 25,
                  "  ) Print    ) Edit Numeric     ) Add to Total     ) Subtotal     ) Key Names ",
                  {{2, "P"}, {13, "N"}, {32, "A"}, {51, "S"}, {66, "K"}});
}

void drawFoundRecord(App& app) {
    showRecord(app);
    drawSearchBar(app);
}

// Rows of the bar, blanked in `normal`.
void clearBarRows(App& app, std::initializer_list<int> rows) {
    app.scr().setColor(app.colors().normal);
    for (int row : rows) clearRow(app.con, row);
}

}  // namespace

FoundRecordExit showFoundRecord(App& app) {
    SearchState& s = app.search;
    drawFoundRecord(app);
    for (;;) {
        const Key key = app.con.waitKey();
        if (key.is(keys::space)) return FoundRecordExit::resume;
        if (key.is(keys::esc) || key.letter('M')) {
            s.editFromSearch = false;
            return FoundRecordExit::leave;
        }
        if (key.letter('E')) {
            clearBarRows(app, {25});
            // Set only for the length of the changeField call, so edits started elsewhere do not
            // see it.
            s.editFromSearch = true;
            changeField(app);
            s.editFromSearch = false;
            drawSearchBar(app);
        } else if (key.letter('P')) {
            // After printer trouble, reported by then, the record comes back as
            // on the scan/edit screen, and the search can go on.
            if (printRecordSheet(app))
                drawSearchBar(app);
            else
                drawFoundRecord(app);
        } else if (key.letter('N')) {
            // Nothing is redrawn after N, A or S, so whatever these calls leave on the screen
            // stays there.
            changeNumeric(app);
        } else if (key.letter('A')) {
            addToTotal(app);
        } else if (key.letter('S')) {
            showSubtotal(app);
        } else if (key.letter('K')) {
            clearBarRows(app, {21, 25});
            showKeySearchNames(app);
            // The panel takes the place of record rows, so the whole record is drawn again, not
            // just the bar.
            drawFoundRecord(app);
        } else {
            app.con.beep();
        }
    }
}

}  // namespace quendal
