#pragma once
// Add New Record: new records typed in one after another.
#include "app/app.h"
#include "app/screen_id.h"

namespace quendal {

ScreenId runAddNewRecord(App& app);

}  // namespace quendal
