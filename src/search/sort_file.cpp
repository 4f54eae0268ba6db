#include "search/sort_file.h"

namespace quendal {

// Not built yet: the key beeps and the main menu comes back.
ScreenId runSortFile(App& app) {
    app.con.beep();
    return ScreenId::mainMenu;
}

}  // namespace quendal
