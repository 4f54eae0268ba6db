#pragma once
// Loading and saving as the user sees them: notices, error boxes and where
// each outcome leads.
#include <string_view>

#include "app/app.h"
#include "app/screen_id.h"

namespace quendal {

// The "Loading" notice, then loadDataFile.
ScreenId showLoading(App& app);
// Reads workingPath into the store; on failure the error box, then the main
// menu or the first menu depending on what was read.
ScreenId loadDataFile(App& app);
// The save dialogue of F5 and "Save New file".
ScreenId runAskSaveName(App& app);
// Writes the store to workingPath; ends the program when a quit asked for
// the save. A file that another copy changed since this one read or wrote
// it is not replaced unless the user chooses so.
ScreenId saveDataFile(App& app);

// This copy's hold on the file at a DOS path, so that the next copy to load
// it is told; whatever was held before is let go.
void holdFile(App& app, std::string_view dosPath);
// Another copy holding the file to be loaded: "NAME is in use by USER on
// HOST since HH:MM" and "Load it anyway ? (Y/N)". True to load it (also
// when no one holds it); N or Esc gives false with nothing loaded.
bool confirmLoadWhenHeld(App& app, std::string_view dosPath);
// "** WARNING ** NAME was changed on disk since it was loaded" over the keys
// that answer it: O, N (when offered) and Esc.
void showChangedOnDisk(App& app, std::string_view name, bool offerNewName);

// "** ERROR ** Disk or other type.." and "[ENTER] to continue"; then the main
// menu when one of the first five records holds data, else the first menu.
ScreenId showDiskError(App& app);

// "** ERROR ** Check disk drive or printer. " and "[ENTER] for menu" (or the
// prompt given, for a caller that does not go back to the menu): a save or the
// printer failed.
void showDiskOrPrinterError(App& app, std::string_view prompt = "[ENTER] for menu");

}  // namespace quendal
