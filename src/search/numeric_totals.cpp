#include "search/numeric_totals.h"

namespace quendal {

// Not built yet: the key beeps and the main menu comes back.
ScreenId runNumericTotals(App& app) {
    app.con.beep();
    return ScreenId::mainMenu;
}

}  // namespace quendal
