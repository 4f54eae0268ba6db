#pragma once
// The scan/edit screen: browse and edit the records one by one.
#include "app/app.h"
#include "app/screen_id.h"

namespace quendal {

ScreenId runScanFile(App& app);  // from record 1
ScreenId runScanCurrentRecord(App& app);
// Edit Record: the scan/edit screen at a record chosen by its number.
ScreenId runEditRecord(App& app);

// The store operations of keys I and F3 on record p, as the screen uses them.
// Insert: false (nothing changed) when the store is full.
bool insertBlankRecord(RecordStore& store, int p);
void deleteRecord(RecordStore& store, int p);

}  // namespace quendal
