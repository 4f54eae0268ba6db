#pragma once
// Disk Directory: a drive's files listed, and one removed.
#include "state/app.h"
#include "state/screen_id.h"

namespace quendal {

ScreenId runDiskDirectory(App& app);

}  // namespace quendal
