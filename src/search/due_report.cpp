#include "search/due_report.h"

#include "print/print_text.h"
#include "search/search_loop.h"
#include "store/file_dialogs.h"
#include "ui/kit.h"
#include "ui/number_format.h"

namespace quendal {

namespace {

std::string_view orDashes(const std::string& field) {
    return field.empty() ? std::string_view(shortDashRule) : std::string_view(field);
}

}  // namespace

std::string dueReportHeader(int page, std::string_view date, std::string_view extension,
                            std::string_view fileName) {
    PrintText p;
    p.line(" ");
    p.line(" ");
    p.tab(7);
    p.text("Page" + plainNumber(page));
    p.tab(29);
    p.text("MAINTENANCE DUE REPORT");
    p.tab(65);
    p.line(date);
    p.line(" ");
    p.line(" ");
    p.text("DEPARTMENT= '");
    p.text(extension);
    p.text("'           FILE NAME= '");
    p.text(fileName);
    p.text("'");
    p.tab(72);
    p.line("DATE DUE");
    p.line(" ");
    return p.bytes();
}

std::string dueRecordBlock(const Record& record) {
    PrintText p;
    p.line(dashRule);
    p.text(orDashes(record.text[0]));
    p.tab(72);
    p.line(plainNumber(record.number));
    for (int f = 1; f < textFields; ++f) p.line(orDashes(record.text[f]));
    return p.bytes();
}

std::string duePageEnd() {
    PrintText p;
    for (int i = 0; i < 3; ++i) p.line(" ");
    return p.bytes();
}

std::string dueReportEnd(int recordsOnPage) {
    PrintText p;
    p.lineFeeds(58 - 7 * recordsOnPage);
    return p.bytes();
}

ScreenId startDuePrint(App& app) {
    Screen& scr = app.scr();
    scr.clear();
    scr.printAt(12, 19, "Ready Printer and press any key to continue");
    if (app.con.waitKey().is(keys::esc)) return ScreenId::mainMenu;
    scr.clear();
    app.search.searchType = searchType::duePrint;
    app.search.searchFrom = 1;
    app.search.totalsMode = false;
    FlagReportState& report = app.flagReport;
    report.reportPage = 1;
    report.dueRecordsOnPage = 0;
    report.headerPending = true;
    beginWalk(app);
    return ScreenId::searchLoop;
}

ReportStep printReportEntry(App& app, const Record& record) {
    Screen& scr = app.scr();
    FlagReportState& report = app.flagReport;
    scr.setColor(app.colors().normal);
    scr.printAt(12, 24, "Printing Maintenance Due Report...");
    writeIn(app.con, app.colors(), app.colors().accent, 25, 30, "Press any key to stop");

    const auto failed = [&] {
        showDiskOrPrinterError(app);
        return ReportStep::printerFailed;
    };
    if (report.headerPending) {
        report.headerPending = false;
        // Page numbers run on through the whole report, across files.
        const RecordStore& store = app.store;
        if (!app.printer.write(dueReportHeader(report.reportPage, app.con.now().dateText(),
                                               store.currentExtension, store.currentFileName)))
            return failed();
    }
    if (app.con.poll(0)) return ReportStep::stopped;

    std::string bytes = dueRecordBlock(record);
    const bool pageFull = report.dueRecordsOnPage + 1 == dueRecordsPerPage;
    if (pageFull) bytes += duePageEnd();
    if (!app.printer.write(bytes)) return failed();
    if (pageFull) {
        report.dueRecordsOnPage = 0;
        ++report.reportPage;
        report.headerPending = true;
    } else {
        ++report.dueRecordsOnPage;
    }
    return ReportStep::printed;
}

void feedDueReportEnd(App& app) {
    FlagReportState& report = app.flagReport;
    const bool fed = app.printer.write(dueReportEnd(report.dueRecordsOnPage));
    report.dueRecordsOnPage = 0;
    // The walk's end follows, not the menu.
    if (!fed) showDiskOrPrinterError(app, "[ENTER] to continue");
}

ScreenId runPrintAllFlags(App& app) {
    app.flagReport.printAllFlags = true;
    return startDuePrint(app);
}

}  // namespace quendal
