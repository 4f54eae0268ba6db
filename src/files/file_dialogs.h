#pragma once
// Loading and saving as the user sees them: notices, error boxes and where
// each outcome leads.
#include <optional>
#include <string>
#include <string_view>

#include "state/app.h"
#include "state/error_box.h"
#include "state/screen_id.h"
#include "store/sharing.h"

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
// "** WARNING ** NAME was changed on disk since it was loaded".
std::string changedOnDiskText(std::string_view name);
// The warning's box: the headline on row 12, who saved the file last on row
// 13 ("by USER on HOST at HH:MM", where the last save left its name), and the
// keys that answer it on row 14: M and N where offered, O and Esc always.
struct ChangedFileKeys {
    bool merge = true;
    bool newName = true;
};
void showChangedOnDisk(App& app, std::string_view headline, const std::optional<LastWriter>& writer,
                       ChangedFileKeys offered);
// The warning of a data file and its answer: M merges both desks' changes,
// O replaces the file, N saves under a new name, Esc leaves both as they
// are. With a reason, a merge was refused: the reason stands in the
// warning's place and M is not offered.
ScreenId answerChangedFile(App& app, const std::optional<std::string>& mergeRefused);

// The wait for another copy's save of a file as the user sees it: quiet for
// a second, then "Waiting for another copy to finish saving NAME..." over
// "[ESC] to stop". Esc, or saveLockLimit in all, stops it; keys and a
// hang-up are heard meanwhile.
class SaveWait {
public:
    SaveWait(App& app, std::string name) : app_(app), name_(std::move(name)) {}
    // The pause between two tries at the lock (replaceChecked's).
    LockPause pause();
    bool escaped() const { return escaped_; }

private:
    bool wait();
    App& app_;
    std::string name_;
    int startMs_ = -1;  // the time of day of the first pause, in ms
    bool shown_ = false;
    bool escaped_ = false;
};

// After a save that stopped waiting for the lock: Esc goes to the main menu
// with nothing written, the quit-after-save cleared; the end of the wait
// shows the save error box with "NAME is being saved by another copy; try
// again". Either way the main menu comes next.
ScreenId stoppedWaiting(App& app, const SaveWait& wait, std::string_view name);

// What a save that wrote its file leads to: the file held again, then the
// end of the program when a quit asked for the save, else the main menu.
ScreenId finishSave(App& app);
// The dialogue of a save under a new name, as F5's N and the warning's N give.
ScreenId saveUnderNewName(App& app);

// A notice of another copy's doing: the wide prompt box, a beep, and the
// text centred in accent on its first row; what answers it goes on row 14.
void drawSharingNotice(App& app, std::string_view text);

}  // namespace quendal
