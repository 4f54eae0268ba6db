#pragma once
// Add New Record: new records typed in one after another.
#include "state/app.h"
#include "state/screen_id.h"

namespace quendal {

ScreenId runAddNewRecord(App& app);

}  // namespace quendal
