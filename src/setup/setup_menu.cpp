#include "setup/setup_menu.h"

namespace quendal {

// Not built yet: the key beeps and the main menu comes back.
ScreenId runSetupMenu(App& app) {
    app.con.beep();
    return ScreenId::mainMenu;
}

}  // namespace quendal
