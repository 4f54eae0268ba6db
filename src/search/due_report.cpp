#include "search/due_report.h"

namespace quendal {

// Not built yet: the key beeps and the main menu comes back.
ScreenId runPrintAllFlags(App& app) {
    app.con.beep();
    return ScreenId::mainMenu;
}

}  // namespace quendal
