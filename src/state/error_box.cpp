#include "state/error_box.h"

#include <algorithm>
#include <utility>

#include "store/drives.h"
#include "ui/kit.h"

namespace quendal {

namespace {

// A failure message with its prompt right after it, then a line ended by
// Enter. The prompt box holds it where it fits inside the box's right side at
// column 70; a longer one gets the wide message box, its text in the same
// place. A reason, where there is one, goes on row 14 of the wide prompt box
// below the same text. The bare file name is the working path again.
void showErrorBox(App& app, int col, std::string_view message, std::string_view prompt,
                  std::string reason) {
    constexpr int promptBoxInnerEnd = promptBoxRight - 1;
    Screen& scr = app.scr();
    scr.clear();
    app.store.workingPath = app.store.currentFileName;
    if (reason.empty()) reason = lastFailureReason();
    // Told once: a later failure without a reason of its own must not show it.
    clearFailureReason();
    const auto end = static_cast<std::size_t>(col) + message.size() + prompt.size() - 1;
    int frame = wideBoxRight;
    if (!reason.empty()) {
        drawWidePromptBox(app.con, app.colors());
        writeCentredInBox(app, 14, reason);
    } else if (end <= promptBoxInnerEnd) {
        drawPromptBox(app.con, app.colors());
        frame = promptBoxRight;
    } else {
        drawWideMessageBox(app.con, app.colors());
    }
    app.con.beep();
    scr.printAt(12, col, message);
    scr.print(prompt);
    waitForEnter(app.con, frame - 1);
}

bool anyOfFirstFiveRecordsLoaded(const RecordStore& store) {
    for (int i = 1; i <= 5; ++i)
        if (!store.record(i).text[0].empty()) return true;
    return false;
}

}  // namespace

int centredInBox(std::size_t length) {
    return 2 + (77 - static_cast<int>(std::min<std::size_t>(length, 77))) / 2;
}

void writeCentredInBox(App& app, int row, std::string_view text) {
    const std::string fitted = fitText(text, 77);
    app.scr().printAt(row, centredInBox(fitted.size()), fitted);
}

void showDiskOrPrinterError(App& app, std::string_view prompt, std::string reason) {
    showErrorBox(app, 12, "** ERROR ** Check disk drive or printer. ", prompt, std::move(reason));
}

ScreenId showDiskError(App& app) {
    RecordStore& store = app.store;
    showErrorBox(app, 15, "** ERROR ** Disk or other type..", "[ENTER] to continue", {});
    if (anyOfFirstFiveRecordsLoaded(store)) return ScreenId::mainMenu;
    store.fieldCount = 0;
    store.workingPath.clear();
    return ScreenId::logoAndFirstMenu;
}

}  // namespace quendal
