#pragma once
// Sort File: the records ordered by one text field.
#include "app/app.h"
#include "app/screen_id.h"

namespace quendal {

ScreenId runSortFile(App& app);

}  // namespace quendal
