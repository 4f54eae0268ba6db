#pragma once
#include "app/app.h"
#include "app/screen_id.h"

namespace quendal {

// "No more files to search!", then everything is cleared and the first menu
// follows.
ScreenId runNoMoreFiles(App& app);

}  // namespace quendal
