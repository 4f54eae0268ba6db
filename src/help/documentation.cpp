#include "help/documentation.h"

namespace quendal {

// Not built yet: the key beeps and the menu comes back.
ScreenId runDocumentation(App& app, bool fromFirstMenu) {
    app.con.beep();
    return fromFirstMenu ? ScreenId::logoAndFirstMenu : ScreenId::mainMenu;
}

}  // namespace quendal
