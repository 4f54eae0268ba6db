#pragma once
// Print All Maint.Flags: every flag of the flag files, printed.
#include "app/app.h"
#include "app/screen_id.h"

namespace quendal {

ScreenId runPrintAllFlags(App& app);

}  // namespace quendal
