/*
 * Builds the one-page sheet of a single record as print bytes and sends it to the printer. The
 * layout step only reads the store; the print step reports a failed write on screen before it
 * returns.
 */
#include "state/record_sheet.h"

#include "state/error_box.h"
#include "store/print_text.h"
#include "ui/kit.h"
#include "ui/number_format.h"

namespace quendal {

std::string recordSheet(const RecordStore& store, int record, const std::string& date) {
    const Record& r = store.record(record);
    PrintText out;
    out.text("RECORD" + plainNumber(record));
    out.tab(30);
    out.text("NUMERIC ENTRY=" + recordValueText(r.number));
    out.tab(65);
    out.line(date);
    for (int i = 0; i < 3; ++i) out.line(" ");
    out.text(store.currentFileName);
    out.centred(store.dataTitle);
    out.endLine();
    // One dash per byte of the title, so that both lines centre alike; an empty title gives no
    // dashes.
    out.centred(std::string(store.dataTitle.size(), '-'));
    out.endLine();
    out.line(" ");
    out.centred(store.dateLine);
    out.endLine();
    out.line(" ");
    out.line(" ");
    // Ten heading lines stand above, and each field adds seven: name, blank, text, four blanks.
    for (int i = 0; i < textFields; ++i) {
        out.line(store.fieldNames[i]);
        out.line(" ");
        out.tab(5);
        out.line(r.text[i]);
        for (int k = 0; k < 4; ++k) out.line(" ");
    }
    out.feedToPageEnd(out.lines());
    return out.bytes();
}

bool printRecordSheet(App& app) {
    clearRow(app.con, 21);
    clearRow(app.con, 25);
    app.con.show();
    if (app.printer.write(recordSheet(app.store, app.currentRecord, app.con.now().dateText())))
        return true;
    showDiskOrPrinterError(app, "[ENTER] to continue");
    return false;
}

}  // namespace quendal
