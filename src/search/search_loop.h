#pragma once
// The search's record loop, the found-record screen it stops at, the walk to
// the next monthly file and the completion screen.
#include <cstring>
#include <string_view>

#include "state/app.h"
#include "state/screen_id.h"

namespace quendal {

// The digit chosen on the search menu.
namespace searchType {
inline constexpr int scanThisFile = 1, scanFiles = 2, totalThisFile = 3, totalFiles = 4,
                     dueScan = 5, duePrint = 6;
}

// True when one of the six text fields begins with name, character for
// character; an empty name matches every record.
inline bool matchesName(const Record& record, std::string_view name) {
    // The first byte is compared in place: most texts differ there, and at
    // this file's -Os starts_with is two calls a text.
    if (name.empty()) return true;
    for (const std::string& field : record.text)
        if (field.size() >= name.size() && field[0] == name[0] &&
            std::memcmp(field.data() + 1, name.data() + 1, name.size() - 1) == 0)
            return true;
    return false;
}

// The walk begins on the drive the file in memory came from.
void beginWalk(App& app);

// Tests records searchFrom to recordCount, stopping at each match that is to
// be shown; at the end of the file it walks on, or completes.
ScreenId runSearchLoop(App& app);
// "Search Completed...": the main menu, or the search menu again.
ScreenId runSearchCompleted(App& app);

// "Numeric Total is  " and the search's running total, as the completion and
// no-more-files screens show it on row 11.
void drawSearchTotal(App& app);

}  // namespace quendal
