#pragma once
// Print Current File: a range of records to the printer.
#include "app/app.h"
#include "app/screen_id.h"

namespace quendal {

ScreenId runPrintCurrentFile(App& app);

}  // namespace quendal
