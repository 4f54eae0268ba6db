#pragma once
// Numeric Totals: the total of the numeric field of the file.
#include "state/app.h"
#include "state/screen_id.h"

namespace quendal {

ScreenId runNumericTotals(App& app);

}  // namespace quendal
