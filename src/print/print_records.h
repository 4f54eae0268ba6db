#pragma once
// Printing records: the listing of a range of the file in memory. The
// one-record sheet is state/record_sheet.h.
#include "state/app.h"
#include "state/record_sheet.h"
#include "state/screen_id.h"
#include "store/print_text.h"

namespace quendal {

// Print Current File: the range questions, then the listing; back to the main
// menu.
ScreenId runPrintCurrentFile(App& app);

// The printed layout of the listing, for the screen above and its tests.
inline constexpr int listingRecordsPerPage = 6;
// 15 and 8 lines, more where a line reaches 80 characters; a page is
// completed by the lines it holds (PrintText::feedToPageEnd).
void appendListingHeader(PrintText& out, const RecordStore& store);
void appendListingBlock(PrintText& out, const Record& record);

}  // namespace quendal
