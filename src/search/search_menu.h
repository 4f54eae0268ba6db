#pragma once
// The search menu and the search across monthly files.
#include "app/app.h"
#include "app/screen_id.h"

namespace quendal {

ScreenId runSearchMenu(App& app);

}  // namespace quendal
