#pragma once
// The maintenance due report (search type 6) and Print All Maint.Flags.
#include <string>
#include <string_view>

#include "state/app.h"
#include "state/screen_id.h"

namespace quendal {

// The report's printed text, CR LF line ends; a line that reaches 80
// characters is ended there, before its own line end, and takes two lines of
// the page: `wrapped` counts such lines of a page, past 7 for its header and
// each record.
inline constexpr int dueRecordsPerPage = 8;
// The 7 lines that open a page: page number, title and date, then the
// department and the file the page begins in.
std::string dueReportHeader(int page, std::string_view date, std::string_view extension,
                            std::string_view fileName);
// 7 lines: a dash rule, field 1 with the due date at column 72, fields 2 to 6.
std::string dueRecordBlock(const Record& record);
// The 3 lines that close a full page, fewer by the lines that wrapped.
std::string duePageEnd(int wrapped = 0);
// The feed that completes the last page: 58 - 7 x records line feeds, CR LF,
// fewer by the lines that wrapped.
std::string dueReportEnd(int recordsOnPage, int wrapped = 0);

// "Ready Printer and press any key to continue": Esc gives the main menu,
// any other key starts the walk from the file in memory.
ScreenId startDuePrint(App& app);

enum class ReportStep { printed, stopped, printerFailed };
// The report steps for one selected record. A key pressed stops the report;
// printer trouble has been reported by the time printerFailed comes back.
ReportStep printReportEntry(App& app, const Record& record);
// Feeds out the last page at the end of the walk; printer trouble is reported.
void feedDueReportEnd(App& app);

// Main menu row 18: every flag up to 991231, printed like the due report.
ScreenId runPrintAllFlags(App& app);

}  // namespace quendal
