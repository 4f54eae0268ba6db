#pragma once
#include <string>

#include "app/app.h"
#include "app/screen_id.h"

namespace quendal {

// Start-up before anything is drawn: today's number and QDLCOLOR.DAT from the
// data directory. On failure returns false with a one-line report.
bool startUp(App& app, std::string& report);

// Runs screens from `first` (normally the title) until one ends the program or
// input ends.
void runScreens(App& app, ScreenId first = ScreenId::title);

}  // namespace quendal
