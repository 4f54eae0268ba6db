#pragma once
// The merge of both desks' changes as the user sees it: the conflict screen,
// the box that tells what the other desk did, and the save of the result.
#include "state/app.h"
#include "state/screen_id.h"

namespace quendal {

// M at the warning of a data file: this desk's changes since the load put
// onto the file as it is on disk now, each conflict asked on a screen of its
// own, and the result saved under the save lock (merged again if the file
// changed once more meanwhile). Then the save goes on as it would have: the
// main menu, or the end of the program after the quit question. Esc at a
// conflict leaves for the main menu with nothing written and the store as it
// was.
ScreenId mergeAndSave(App& app);

// M at the warning of the settings file: item by item, then written under
// the same check. True when the settings were written; the merged settings
// are then in force.
bool mergeAndWriteSettings(App& app);

}  // namespace quendal
