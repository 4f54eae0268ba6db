#pragma once
// The setup menu: colours, first flag file, default drive, departments.
#include "app/app.h"
#include "app/screen_id.h"

namespace quendal {

ScreenId runSetupMenu(App& app);

}  // namespace quendal
