#pragma once
// Choosing what to load: the discard question, the department menu, the drive
// prompt and the three ways the first menu opens a file.
#include "state/app.h"
#include "state/screen_id.h"

namespace quendal {

// "Ok to clear old file ?": true after Y (the store is then cleared); false
// after N or Esc, when the caller goes to its own fallback menu.
bool confirmDiscard(App& app);
// The department menu over the logo screen. True with currentExtension set;
// false after Esc, which has blanked the menu and dropped any pending flag
// search (the caller shows the first menu's box again).
bool selectDepartment(App& app);
// What Esc at the drive prompt drops beside the drive: a flag search the
// first menu began, or nothing (the prompt after a new name is typed).
enum class EscDrops { flagSearch, nothing };
// "Press A, B, C, D for drive". True with currentDrive set; false after Esc.
bool askDrive(App& app, EscDrops escDrops);

ScreenId runLoadOldFile(App& app);
ScreenId runBlankTemplate(App& app);
ScreenId runFlagSearch(App& app);

}  // namespace quendal
