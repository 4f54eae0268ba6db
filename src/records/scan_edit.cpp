#include "records/scan_edit.h"

namespace quendal {

// Not built yet: the key beeps and the main menu comes back.
ScreenId runScanFile(App& app) {
    app.con.beep();
    return ScreenId::mainMenu;
}

ScreenId runEditRecord(App& app) {
    app.con.beep();
    return ScreenId::mainMenu;
}

}  // namespace quendal
