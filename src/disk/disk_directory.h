#pragma once
// Disk Directory: a drive's files listed, and one removed.
#include "app/app.h"
#include "app/screen_id.h"

namespace quendal {

ScreenId runDiskDirectory(App& app);

}  // namespace quendal
