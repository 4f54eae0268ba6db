#pragma once
// The two menus and the ways of leaving the file or the program.
#include "state/app.h"
#include "state/screen_id.h"

namespace quendal {

ScreenId runTitle(App& app);
ScreenId runFirstMenu(App& app, bool drawLogoFirst);
ScreenId runCreateNewFile(App& app);
ScreenId runMainMenu(App& app);

ScreenId runQuit(App& app, bool fromFirstMenu);
ScreenId runStartNewFile(App& app);
ScreenId runReturnToFirstMenuQuestion(App& app);
// Empties the store and every function's leftover state, then the first menu
// (ScreenId::clearToFirstMenu, for a screen outside app/).
ScreenId returnToFirstMenu(App& app);

}  // namespace quendal
