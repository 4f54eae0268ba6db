#pragma once
#include <filesystem>
#include <string>

#include "state/app.h"
#include "state/screen_id.h"

namespace quendal {

// Start-up before anything is drawn: today's number and QDLCOLOR.DAT from the
// data directory. On failure returns false with a one-line report.
bool startUp(App& app, std::string& report);

// The report of a data directory without QDLCOLOR.DAT: what a data directory
// is, and how to start in a copy of the samples, naming `installed` where it
// holds a settings file, else `uninstalled` where that does (a build run from
// its checkout), else no samples at all. Either path may be empty.
std::string missingSettingsReport(const std::filesystem::path& installed,
                                  const std::filesystem::path& uninstalled);

// Runs screens from `first` (normally the title) until one ends the program or
// input ends.
void runScreens(App& app, ScreenId first = ScreenId::title);

}  // namespace quendal
