#pragma once
// The search menu, in its full form and in the restricted form that the
// first menu's flag search ends in, with the prompts that start a search.
#include "state/app.h"
#include "state/screen_id.h"

namespace quendal {

// Key Search Names and the seven items; the search state is as the main menu
// or the completion screen left it.
ScreenId runSearchMenu(App& app);
// Items 5 and 6 only; a search from here starts afresh.
ScreenId runRestrictedSearchMenu(App& app);

}  // namespace quendal
