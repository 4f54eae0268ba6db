#pragma once
// The documentation pages, paged through from either menu.
#include "app/app.h"
#include "app/screen_id.h"

namespace quendal {

// Leads back to the menu it was opened from.
ScreenId runDocumentation(App& app, bool fromFirstMenu);

}  // namespace quendal
