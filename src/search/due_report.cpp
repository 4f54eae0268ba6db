/*
 * Prints records with a maintenance flag as a paged report that can run across several files.
 * startDuePrint resets the page state and begins the walk, the search loop passes each selected
 * record to printReportEntry, and feedDueReportEnd completes the last sheet when the walk runs out
 * of files. app.flagReport carries the page number, the records on the page and the wrapped lines
 * from one call to the next. Text is built first and then written, so its real line count is known
 * before it reaches the printer.
 */
#include "search/due_report.h"

#include <algorithm>

#include "files/file_dialogs.h"
#include "search/search_loop.h"
#include "store/print_text.h"
#include "ui/kit.h"
#include "ui/number_format.h"

namespace quendal {

namespace {

// Must match the lines dueReportHeader builds. With 8 records of 7 lines a page holds 7 + 56 = 63
// lines, and 3 more close it.
constexpr int dueHeaderLines = 7;
constexpr int dueBlockLines = 7;

// The result can point into field itself, so the record must outlive its use.
std::string_view orDashes(const std::string& field) {
    return field.empty() ? std::string_view(shortDashRule) : std::string_view(field);
}

// Counts line ends in the finished text, so the extra ones put in where a line wrapped are
// included.
int paperLines(std::string_view printed) {
    return static_cast<int>(std::count(printed.begin(), printed.end(), '\n'));
}

// While a header is pending no page has begun, and the stored count still belongs to the page
// before; it must not shorten the next feed.
int wrappedLines(const FlagReportState& report) {
    return report.headerPending ? 0 : report.wrappedLines;
}

// Adds only the excess: a record block that printed as 8 lines adds 8 - 7 = 1.
void countWrapped(FlagReportState& report, std::string_view printed, int usualLines) {
    report.wrappedLines += paperLines(printed) - usualLines;
}

// Blank lines from `printed` lines of a page to the end of its sheet.
std::string blankLinesToPageEnd(int printed) {
    PrintText p;
    for (int i = linesToPageEnd(printed); i > 0; --i) p.line(" ");
    return p.bytes();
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

std::string duePageEnd(int wrapped) {
    // With 2 wrapped lines the page already holds 63 + 2 = 65, which leaves 1 blank line in place
    // of 3.
    return blankLinesToPageEnd(dueHeaderLines + dueRecordsPerPage * dueBlockLines + wrapped);
}

// A page not yet begun counts as its header, so the end after a full page, or
// of a report that printed nothing, is 58 line feeds and a line end.
std::string dueReportEnd(int recordsOnPage, int wrapped) {
    PrintText p;
    p.feedToPageEnd(dueHeaderLines + dueBlockLines * recordsOnPage + wrapped);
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
    // The header waits for the first selected record, since the file it names may be a later one
    // of the walk. wrappedLines needs no reset here: it is ignored while the header is pending and
    // zeroed when the header is built.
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
    app.con.show();

    const auto failed = [&] {
        showDiskOrPrinterError(app);
        return ReportStep::printerFailed;
    };
    std::string bytes = dueRecordBlock(record);
    // A record that would run past the sheet, as lines that wrapped make it,
    // begins the next page instead: a page never takes a second sheet.
    const int onPage =
        dueHeaderLines + dueBlockLines * report.dueRecordsOnPage + report.wrappedLines;
    // Seven records with 2 wrapped lines fill 7 + 49 + 2 = 58 lines, so a block of 9 lines would
    // end at 67, one past the sheet.
    if (!report.headerPending && report.dueRecordsOnPage > 0 &&
        onPage + paperLines(bytes) > pageLines) {
        if (!app.printer.write(blankLinesToPageEnd(onPage))) return failed();
        report.dueRecordsOnPage = 0;
        ++report.reportPage;
        report.headerPending = true;
    }
    if (report.headerPending) {
        report.headerPending = false;
        // Page numbers run on through the whole report, across files.
        const RecordStore& store = app.store;
        const std::string header = dueReportHeader(report.reportPage, app.con.now().dateText(),
                                                   store.currentExtension, store.currentFileName);
        report.wrappedLines = 0;
        countWrapped(report, header, dueHeaderLines);
        if (!app.printer.write(header)) return failed();
    }
    // A stop here comes after any new header has been written but before the record, and the
    // search loop then returns to the main menu without feeding out the page.
    if (app.con.poll(0)) return ReportStep::stopped;

    // Counted before the page end is built, so that the closing blank lines allow for this
    // record's own wrapped lines.
    countWrapped(report, bytes, dueBlockLines);
    // The eighth record takes its page end along in the same write, and the page state moves on
    // only once that write has succeeded.
    const bool pageFull = report.dueRecordsOnPage + 1 == dueRecordsPerPage;
    if (pageFull) bytes += duePageEnd(wrappedLines(report));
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
    const bool fed = app.printer.write(dueReportEnd(report.dueRecordsOnPage, wrappedLines(report)));
    report.dueRecordsOnPage = 0;
    // The walk's end follows, not the menu.
    if (!fed) showDiskOrPrinterError(app, "[ENTER] to continue");
}

ScreenId runPrintAllFlags(App& app) {
    // startDuePrint leaves this switch alone. It makes the search loop select with
    // isPrintedByPrintAll instead of comparing the flag with today's date.
    app.flagReport.printAllFlags = true;
    return startDuePrint(app);
}

}  // namespace quendal
