#include "disk/disk_directory.h"

namespace quendal {

// Not built yet: the key beeps and the main menu comes back.
ScreenId runDiskDirectory(App& app) {
    app.con.beep();
    return ScreenId::mainMenu;
}

}  // namespace quendal
