#pragma once
// The record sheet, which the scan/edit screen and the search's found record
// both print.
#include <string>

#include "state/app.h"
#include "store/record_store.h"

namespace quendal {

// The record sheet of app.currentRecord, on a page of its own. Returns to the
// caller, which writes its command lines again; printer trouble has been
// reported by then and gives false.
bool printRecordSheet(App& app);

// The whole 66-line sheet; `date` is MM-DD-YYYY.
std::string recordSheet(const RecordStore& store, int record, const std::string& date);

}  // namespace quendal
