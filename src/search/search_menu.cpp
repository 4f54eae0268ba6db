#include "search/search_menu.h"

namespace quendal {

// Not built yet: the key beeps and the main menu comes back.
ScreenId runSearchMenu(App& app) {
    app.con.beep();
    return ScreenId::mainMenu;
}

}  // namespace quendal
