#pragma once
// The scan/edit screen: browse and edit the records one by one.
#include "app/app.h"
#include "app/screen_id.h"

namespace quendal {

ScreenId runScanFile(App& app);
// Edit Record: the scan/edit screen at a record chosen by its number.
ScreenId runEditRecord(App& app);

}  // namespace quendal
