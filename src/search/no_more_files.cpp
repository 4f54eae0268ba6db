// The end of a walk across monthly files: the next file could not be loaded.
#include "search/no_more_files.h"

#include "app/menus.h"
#include "ui/kit.h"

namespace quendal {

ScreenId runNoMoreFiles(App& app) {
    app.con.beep();
    Screen& scr = app.scr();
    scr.clear();
    writeIn(app.con, app.colors(), app.colors().accent, 12, 1,
            "No more files to search! Press any key to clear file and return to first menu.");
    app.con.waitKey();
    return returnToFirstMenu(app);
}

}  // namespace quendal
