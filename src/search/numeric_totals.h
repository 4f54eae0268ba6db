#pragma once
// Numeric Totals: the total of the numeric field of the file.
#include "app/app.h"
#include "app/screen_id.h"

namespace quendal {

ScreenId runNumericTotals(App& app);

}  // namespace quendal
