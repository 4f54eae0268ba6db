#pragma once
// Unsaved work kept when the terminal goes away.
#include <string>

#include "state/app.h"
#include "store/emergency_names.h"

namespace quendal {

// When the store holds work that differs from what was last loaded or saved,
// writes it beside its file (on C: for a file without a name, and on C: when
// its own drive refuses) under the first of its emergency names that is not
// taken, never over a file. The store already holds the text of an entry that
// input cut short: its screen put it in (KeepTyped, ui/edit_line.h).
struct EmergencyOutcome {
    std::string note;  // the line that tells the user; empty: nothing to write
    bool workLost = false;
};
EmergencyOutcome emergencySave(App& app);

}  // namespace quendal
