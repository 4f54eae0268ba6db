#include "print/print_records.h"

namespace quendal {

// Not built yet: the key beeps and the main menu comes back.
ScreenId runPrintCurrentFile(App& app) {
    app.con.beep();
    return ScreenId::mainMenu;
}

bool printRecordSheet(App&) { return true; }

}  // namespace quendal
