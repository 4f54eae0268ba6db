#pragma once
#include "state/app.h"
#include "state/screen_id.h"

namespace quendal {

// "No more files to search!", after the total of a walk of types 2 and 4 or
// the due report's last page; then everything is cleared and the first menu
// follows.
ScreenId runNoMoreFiles(App& app);

}  // namespace quendal
