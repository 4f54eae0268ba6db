#pragma once
#include "app/app.h"
#include "app/screen_id.h"

namespace quendal {

// The field names editor; leads to the title step when app.newFileSequence is
// set, else to the main menu.
ScreenId runFieldNames(App& app);

}  // namespace quendal
