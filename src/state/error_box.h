#pragma once
// The error boxes of a disk or printer that failed, which the file screens,
// the printing and the setup menu all show, and the centring in the wide
// prompt box that they share with the notices of other copies.
#include <cstddef>
#include <string>
#include <string_view>

#include "state/app.h"
#include "state/screen_id.h"

namespace quendal {

// Room for a text centred between the sides of the wide prompt box.
int centredInBox(std::size_t length);
// A text centred on a row of the wide prompt box in `normal`.
void writeCentredInBox(App& app, int row, std::string_view text);

// "** ERROR ** Disk or other type.." and "[ENTER] to continue"; then the main
// menu when one of the first five records holds data, else the first menu.
ScreenId showDiskError(App& app);

// "** ERROR ** Check disk drive or printer. " and "[ENTER] for menu" (or the
// prompt given, for a caller that does not go back to the menu): a save or the
// printer failed. Where the failure has a reason (lastFailureReason, or the
// one given), the box grows to the wide prompt box and row 14 tells it.
void showDiskOrPrinterError(App& app, std::string_view prompt = "[ENTER] for menu",
                            std::string reason = {});

}  // namespace quendal
