#pragma once
// The title and the date/subtitle screens, alone from the main menu or as
// steps of the new-file sequence (app.newFileSequence).
#include "state/app.h"
#include "state/screen_id.h"

namespace quendal {

ScreenId runDateSubtitle(App& app);
ScreenId runTitleLine(App& app);

}  // namespace quendal
