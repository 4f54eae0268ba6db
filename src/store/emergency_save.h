#pragma once
// Unsaved work kept when the terminal goes away.
#include <string>
#include <string_view>
#include <vector>

#include "app/app.h"

namespace quendal {

// The names tried for the work of a file, in order: its name with the
// extension SAV, then SA1 to SA9 and S10 to S99 (8806.MMM: 8806.SAV,
// 8806.SA1...); QUENDAL for a file without a usable name.
std::vector<std::string> emergencyNames(std::string_view fileName);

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
