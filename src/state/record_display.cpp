#include "state/record_display.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "state/key_search_names.h"
#include "store/limits.h"
#include "ui/edit_line.h"
#include "ui/kit.h"
#include "ui/number_format.h"

namespace quendal {

namespace {

constexpr int labelColumn = 48;
constexpr int valueColumn = 64;
constexpr int markColumn = 79;
constexpr int valueEntryStop = entryStop(1, maxTextLength);
constexpr int numberEntryStop = 79;
constexpr int messageRow = 23;
// A numeric field's name read from a file shows up to the characters an
// entry gives it, so the entry after it keeps its room on row 23.
constexpr int numericNameRoom = int(maxNumericNameLength);

int valueRow(int field) {
    return 4 + 3 * field;
}  // field 0 to 5

// Text from (row, col), cut at column 80, so that an over-long text read
// from a file never spills into the row below.
void putCells(Screen& s, int row, int col, std::string_view text) {
    s.printAt(row, col, fitText(text, screenCols + 1 - col));
}

// A value too long for its place on row 1 (the "%" form of a big number with
// many decimals) stands further left, so that it shows whole and the "A" mark
// never covers it.
int valueColumnOf(const std::string& text) {
    return std::max(1, std::min(valueColumn, markColumn - int(text.size())));
}

void writeValue(App& app, Paint color) {
    const std::string text = recordValueText(app.store.record(app.currentRecord).number);
    app.scr().setColor(color);
    putCells(app.scr(), 1, valueColumnOf(text), text);
    app.scr().setColor(app.colors().normal);
}

void writeValueLabel(App& app) {
    putCells(app.scr(), 1, labelColumn, app.store.fieldNames[textFields] + "=");
}

// Asks for the field number on row 21: 0 to 5, or -1 on Esc.
int askFieldNumber(App& app) {
    const ColorRoles& roles = app.colors();
    clearRow(app.con, 21);
    app.scr().printAt(21, 1, "Field # to change [         ]");
    writeIn(app.con, roles, roles.accent, 21, 20, "Press 1-6");
    for (;;) {
        const Key k = app.con.waitKey();
        if (k.is(keys::esc)) {
            clearRow(app.con, 21);
            return -1;
        }
        if (k.code >= '1' && k.code <= '6') return k.code - '1';
    }
}

}  // namespace

void showRecord(App& app) {
    Screen& s = app.scr();
    const ColorRoles& roles = app.colors();
    const RecordStore& store = app.store;
    const Record& record = store.record(app.currentRecord);
    s.setColor(roles.normal);
    s.clear();
    s.showCursor(false);
    s.printAt(1, 1, "Total Records=" + plainNumber(store.recordCount));
    s.printAt(1, 29, "Edit Record #");
    writeIn(app.con, roles, roles.accent, 1, 43, plainNumber(app.currentRecord));
    writeValueLabel(app);
    writeValue(app, roles.accent);

    s.setColor(roles.frame);
    s.printAt(2, 1, equalsRule);
    for (int f = 0; f < textFields; ++f) {
        const int row = valueRow(f);
        s.setColor(roles.accent);
        putCells(s, row - 1, 1, std::to_string(f + 1) + ") " + store.fieldNames[f] + ":");
        s.setColor(roles.normal);
        putCells(s, row, 4, record.text[f]);
        if (f + 1 < textFields) {
            s.setColor(roles.frame);
            s.printAt(row + 1, 1, dashRule);
        }
    }
    s.setColor(roles.frame);
    s.printAt(20, 1, equalsRule);
    s.setColor(roles.normal);
}

void changeField(App& app) {
    Screen& s = app.scr();
    const ColorRoles& roles = app.colors();
    for (;;) {
        const int field = askFieldNumber(app);
        if (field < 0) return;
        for (;;) {
            clearRow(app.con, 21);
            writeIn(app.con, roles, roles.accent, 21, 1,
                    fitText(std::to_string(field + 1) + ") " + app.store.fieldNames[field],
                            screenCols - 1));
            s.locate(22, 1);
            drawEntryRuler(app.con, maxTextLength);
            s.locate(23, 1);
            app.stopColumn = valueEntryStop;
            // A hang-up keeps what was typed, as Enter would have.
            std::string& value = app.store.record(app.currentRecord).text[field];
            const auto typed =
                editLine(app.con, app.stopColumn, [&](const std::string& text) { value = text; });
            if (typed && *typed == f1Code) {
                // F1 in a text field is the key search names reminder, as on
                // the screen's own K and F1; then the same field again.
                showKeySearchNames(app);
                showRecord(app);
                continue;
            }
            if (!typed) {  // Esc: the field keeps its value
                clearRows(app.con, 21, 23);
                break;
            }
            value = *typed;
            const int row = valueRow(field);
            flashCells(app.con, row, 4, 75, 0.15);
            putCells(s, row, 4, *typed);
            clearRows(app.con, 21, 23);
            return;
        }
        if (!app.search.editFromSearch) return;
    }
}

void changeNumeric(App& app) {
    Screen& s = app.scr();
    const ColorRoles& roles = app.colors();
    flashCells(app.con, messageRow, 1, 79, 0.18);
    writeIn(app.con, roles, roles.accent, messageRow, 20,
            "Enter " + fitText(app.store.fieldNames[textFields], numericNameRoom) + " ");
    app.stopColumn = numberEntryStop;
    double& number = app.store.record(app.currentRecord).number;
    const auto typed = editNumberLine(
        app.con, app.stopColumn, [&](const std::string& text) { number = leadingNumber(text); });
    if (!typed) {
        clearRow(app.con, messageRow);
        s.showCursor(false);
        return;
    }
    const bool wasLong = valueColumnOf(recordValueText(number)) < valueColumn;
    number = leadingNumber(*typed);
    s.printAt(messageRow, 20, std::string(40, ' '));
    flashCells(app.con, 1, valueColumn, 15, 0.18);
    if (wasLong || valueColumnOf(recordValueText(number)) < valueColumn) {
        // A long value covered part of the label; both are written afresh.
        putCells(s, 1, labelColumn, std::string(screenCols + 1 - labelColumn, ' '));
        writeValueLabel(app);
    }
    writeValue(app, roles.normal);
}

void addToTotal(App& app) {
    const ColorRoles& roles = app.colors();
    app.search.runningTotal += app.store.record(app.currentRecord).number;
    writeIn(app.con, roles, roles.highlight, messageRow, 32, " Added to Total ");
    app.con.sleep(0.5);
    app.scr().printAt(messageRow, 32, std::string(18, ' '));
    app.scr().printAt(1, markColumn, "A");
}

void showSubtotal(App& app) {
    const ColorRoles& roles = app.colors();
    writeIn(app.con, roles, roles.accent, messageRow, 19,
            "Subtotal Dollars or Other Number  " +
                formatPattern(app.search.runningTotal, "#######.##"));
    app.con.sleep(2.5);
    clearRow(app.con, messageRow);
}

}  // namespace quendal
