#pragma once
#include "state/app.h"
#include "state/screen_id.h"

namespace quendal {

// The field names editor; leads to the title step when app.newFileSequence is
// set, else to the main menu.
ScreenId runFieldNames(App& app);

}  // namespace quendal
