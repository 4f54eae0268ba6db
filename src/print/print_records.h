#pragma once
// Print Current File: a range of records to the printer.
#include "app/app.h"
#include "app/screen_id.h"

namespace quendal {

ScreenId runPrintCurrentFile(App& app);

// The record sheet of app.currentRecord, on a page of its own. Returns to the
// caller, which writes its command lines again; printer trouble has been
// reported by then and gives false.
bool printRecordSheet(App& app);

}  // namespace quendal
