#pragma once
// The scan/edit screen: browse and edit the records one by one.
#include "state/app.h"
#include "state/screen_id.h"

namespace quendal {

ScreenId runScanFile(App& app);  // from record 1
ScreenId runScanCurrentRecord(App& app);
// Edit Record: the scan/edit screen at a record chosen by its number.
ScreenId runEditRecord(App& app);

}  // namespace quendal
