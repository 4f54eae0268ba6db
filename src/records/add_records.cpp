#include "records/add_records.h"

#include <optional>
#include <string>

#include "state/key_search_names.h"
#include "store/limits.h"
#include "ui/edit_line.h"
#include "ui/kit.h"
#include "ui/number_format.h"

namespace quendal {

namespace {

constexpr int textEntryStop = entryStop(1, maxTextLength);
constexpr int numberEntryStop = 79;
constexpr int numericField = textFields;  // the step after the six texts

const char* const saveAdvice = "To add records, save file on disk then re-run program";

bool textsEmpty(const Record& r) {
    for (const std::string& t : r.text)
        if (!t.empty()) return false;
    return true;
}

// A record whose entry input ended in the middle of: the field being typed
// takes what was typed, as Enter would, and the fields after it are empty, as
// the slot may hold an older record's texts. Either answer to "Is this
// correct ?" would add it to the file, so the emergency save keeps it.
void keepCutShort(Record& record, int field, const std::string& typed) {
    for (int f = field; f < textFields; ++f) record.text[f] = f == field ? typed : std::string();
    if (field <= numericField) record.number = field == numericField ? leadingNumber(typed) : 0;
}

// A label, then the ruler on the row below; the cursor ends at column 1 of
// the entry row.
void drawFieldLabel(App& app, int field) {
    Screen& s = app.scr();
    const int row = s.row();
    s.setColor(app.colors().accent);
    s.print(app.store.fieldNames[field]);
    if (s.col() != 1 || s.row() == row) s.newline();
    s.setColor(app.colors().normal);
    drawEntryRuler(app.con, maxTextLength);
}

// The entry screen of record n with the fields before `nextField` as typed,
// as if they had just been entered; the cursor is where the next label goes.
void drawEntryScreen(App& app, int n, int nextField) {
    Screen& s = app.scr();
    const ColorRoles& roles = app.colors();
    s.setColor(roles.normal);
    s.clear();
    s.showCursor(false);
    s.setColor(roles.frame);
    s.printAt(1, 1, doubleRule);
    s.setColor(roles.normal);
    s.printAt(2, 29, "ADD RECORD # " + plainNumber(n));
    s.setColor(roles.frame);
    s.print(doubleRule);  // too long for row 2, so it starts row 3
    s.newline();
    s.setColor(roles.normal);
    for (int f = 0; f < nextField; ++f) {
        drawFieldLabel(app, f);
        s.print(app.store.record(n).text[f]);
        s.newline();
    }
}

// The fields of record n, each typed in turn; false after Esc. `field` is
// the one being typed, so that a record cut short knows where it stood.
bool enterFields(App& app, int n, int& field, const KeepTyped& keep) {
    Screen& s = app.scr();
    const ColorRoles& roles = app.colors();
    Record& record = app.store.record(n);
    drawEntryScreen(app, n, 0);
    while (field <= numericField) {
        if (field == numericField) {
            s.setColor(roles.accent);
            s.print(app.store.fieldNames[numericField] + " ");
            s.setColor(roles.normal);
            app.stopColumn = numberEntryStop;
            const auto typed = editNumberLine(app.con, app.stopColumn, keep);
            if (!typed) return false;
            record.number = leadingNumber(*typed);
            ++field;
            continue;
        }
        drawFieldLabel(app, field);
        app.stopColumn = textEntryStop;
        const auto typed = editLine(app.con, app.stopColumn, keep);
        if (!typed) return false;
        if (*typed == f1Code) {
            // The key search names reminder. From the first field the
            // record starts again; from a later one the fields typed so
            // far stay and the same field is asked again.
            if (field == 0) record.text[0].clear();
            showKeySearchNames(app);
            drawEntryScreen(app, n, field);
            continue;
        }
        record.text[field] = *typed;
        ++field;
    }
    return true;
}

// The boxed notice when the store is already full.
void showFullBox(App& app) {
    Screen& s = app.scr();
    s.setColor(app.colors().normal);
    s.clear();
    app.con.beep();
    drawWidePromptBox(app.con, app.colors());
    s.printAt(12, 32, "LIST IS FULL !!");
    s.printAt(13, 12, saveAdvice);
    s.printAt(14, 31, "[ENTER] for menu");
    waitForEnter(app.con, wideBoxRight - 1);
}

// The plain notice when the record just added filled the store.
void showFullNotice(App& app) {
    Screen& s = app.scr();
    s.setColor(app.colors().normal);
    s.clear();
    app.con.beep();
    s.printAt(11, 33, "LIST IS FULL !!");
    s.printAt(13, 11, saveAdvice);
    s.printAt(15, 34, "[ENTER] for menu? ");
    waitForEnter(app.con);
}

}  // namespace

ScreenId runAddNewRecord(App& app) {
    RecordStore& store = app.store;
    Screen& s = app.scr();
    const ColorRoles& roles = app.colors();
    if (store.full()) {
        showFullBox(app);
        return ScreenId::mainMenu;
    }
    for (;;) {
        // The new record fills the slot after the last one; it becomes part of
        // the file only when the count is raised below.
        const int n = store.recordCount + 1;
        Record& record = store.record(n);
        int field = 0;
        std::string cutShort;
        bool correct = false;
        try {
            if (!enterFields(app, n, field, [&](const std::string& typed) { cutShort = typed; }))
                return ScreenId::mainMenu;
            s.setColor(roles.frame);
            s.print(doubleRule);
            s.setColor(roles.normal);
            s.printAt(25, 1, "Is this correct ? (Y/N)");
            correct = *waitYesNo(app.con, YesNoEsc::beeps);
        } catch (const InputClosed&) {
            keepCutShort(record, field, cutShort);
            if (!textsEmpty(record)) store.recordCount = n;
            throw;
        }
        if (textsEmpty(record)) return ScreenId::mainMenu;  // an empty record is dropped
        store.recordCount = n;
        if (!correct) {
            app.currentRecord = n;
            return ScreenId::scanCurrentRecord;
        }
        s.printAt(25, 1, "Add another record ? (Y/N)");
        if (!*waitYesNo(app.con, YesNoEsc::beeps)) return ScreenId::mainMenu;
        if (store.full()) {
            showFullNotice(app);
            return ScreenId::mainMenu;
        }
    }
}

}  // namespace quendal
