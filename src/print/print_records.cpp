#include "print/print_records.h"

#include <cmath>
#include <optional>

#include "state/error_box.h"
#include "store/limits.h"
#include "ui/edit_line.h"
#include "ui/kit.h"
#include "ui/number_format.h"

namespace quendal {

namespace {

constexpr int entryColumn = 65;
constexpr int numberStop = entryStop(entryColumn, recordNumberDigits);

std::string orDashes(const std::string& text) {
    return text.empty() ? shortDashRule : text;
}

// A record number typed at (row, 65), read as a number; nothing on Esc.
std::optional<double> askRecordNumber(App& app, int row) {
    app.scr().locate(row, entryColumn);
    app.stopColumn = numberStop;
    const auto typed = editNumberLine(app.con, app.stopColumn);
    if (!typed) return std::nullopt;
    return leadingNumber(*typed);
}

// The range questions; nothing when the user leaves with Esc. A number with a
// fraction is tested as typed and then stands for its whole part.
struct Range {
    int first, last;
};
std::optional<Range> askRange(App& app) {
    Screen& s = app.scr();
    const ColorRoles& roles = app.colors();
    const int count = app.store.recordCount;
    for (;;) {
        s.setColor(roles.normal);
        s.clear();
        s.printAt(11, 16, "Enter");
        writeIn(app.con, roles, roles.accent, 11, 22, "STARTING");
        s.printAt(11, 31, "record number to print (1-" + plainNumber(count) + ")");
        const auto first = askRecordNumber(app, 11);
        if (!first) return std::nullopt;
        if (*first < 1 || *first > count) {
            app.con.beep();
            continue;
        }
        const int start = static_cast<int>(std::trunc(*first));
        s.printAt(13, 16, "Enter");
        writeIn(app.con, roles, roles.accent, 13, 22, "ENDING");
        s.printAt(13, 29,
                  "record number to print (" + plainNumber(start) + "-" + plainNumber(count) + ")");
        const auto last = askRecordNumber(app, 13);
        if (!last) return std::nullopt;
        if (*last < start || *last > count) {
            app.con.beep();
            continue;
        }
        return Range{start, static_cast<int>(std::trunc(*last))};
    }
}

// The listing. Each record goes to the printer in one write, together with
// the page end or the next page's header that follows it, so that what the
// screen has shown as printed is on paper before the next record and a key
// stops the listing after a whole record. The record's number is on the
// terminal before its write, which may wait for the printer.
ScreenId printListing(App& app, Range range) {
    Screen& s = app.scr();
    const ColorRoles& roles = app.colors();
    s.setColor(roles.normal);
    s.clear();
    s.printAt(25, 30, "Press Any Key To Stop");

    PrintText out;
    appendListingHeader(out, app.store);
    int pageStart = 0;  // the line the page in print began on
    int onPage = 0;
    const auto endPage = [&] { out.feedToPageEnd(out.lines() - pageStart); };
    const auto send = [&] {
        const bool ok = app.printer.write(out.bytes());
        out.clear();
        if (!ok) showDiskOrPrinterError(app);
        return ok;
    };
    for (int r = range.first; r <= range.last; ++r) {
        s.printAt(12, 31, "Printing Record #");
        writeIn(app.con, roles, roles.accent, s.row(), s.col(), plainNumber(r));
        app.con.show();
        appendListingBlock(out, app.store.record(r));
        ++onPage;
        if (r == range.last) {
            endPage();
            if (!send()) return ScreenId::mainMenu;
            alarmBeeps(app.con);
            return ScreenId::mainMenu;
        }
        if (onPage == listingRecordsPerPage) {
            endPage();
            pageStart = out.lines();
            appendListingHeader(out, app.store);
            onPage = 0;
        }
        if (!send()) return ScreenId::mainMenu;
        if (app.con.poll(0)) {
            endPage();
            send();
            return ScreenId::mainMenu;
        }
    }
    return ScreenId::mainMenu;
}

}  // namespace

void appendListingHeader(PrintText& out, const RecordStore& store) {
    out.line(" ");
    out.line(" ");
    out.text(store.currentFileName);
    out.centred(store.dataTitle);
    out.endLine();
    out.line(" ");
    out.line(" ");
    out.centred(store.dateLine);
    out.endLine();
    out.line(equalsRule);
    for (const std::string& name : store.fieldNames) out.line(orDashes(name));
    out.line(equalsRule);
}

void appendListingBlock(PrintText& out, const Record& record) {
    for (const std::string& text : record.text) out.line(orDashes(text));
    out.line(record.number > 0 ? recordValueText(record.number) : shortDashRule);
    out.line(dashRule);
}

ScreenId runPrintCurrentFile(App& app) {
    const auto range = askRange(app);
    if (!range) return ScreenId::mainMenu;
    writeIn(app.con, app.colors(), app.colors().accent, 25, 10,
            "Ready printer then press any key to print or [ESC] for menu");
    if (app.con.waitKey().is(keys::esc)) return ScreenId::mainMenu;
    return printListing(app, *range);
}

}  // namespace quendal
