#pragma once
// Printing records: the listing of a range of the file in memory and the
// one-record sheet.
#include <string>

#include "app/app.h"
#include "app/screen_id.h"
#include "print/print_text.h"

namespace quendal {

// Print Current File: the range questions, then the listing; back to the main
// menu.
ScreenId runPrintCurrentFile(App& app);

// The record sheet of app.currentRecord, on a page of its own. Returns to the
// caller, which writes its command lines again; printer trouble has been
// reported by then and gives false.
bool printRecordSheet(App& app);

// The printed layouts, for the screens above and their tests.
inline constexpr int listingRecordsPerPage = 6;
// 15 and 8 lines, more where a line reaches 80 characters; a page is
// completed by the lines it holds (PrintText::feedToPageEnd).
void appendListingHeader(PrintText& out, const RecordStore& store);
void appendListingBlock(PrintText& out, const Record& record);
// The whole 66-line sheet; `date` is MM-DD-YYYY.
std::string recordSheet(const RecordStore& store, int record, const std::string& date);

}  // namespace quendal
