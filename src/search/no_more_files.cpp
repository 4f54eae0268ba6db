// The end of a walk across monthly files: the next file could not be loaded.
#include "search/no_more_files.h"

#include "search/due_report.h"
#include "search/search_loop.h"
#include "ui/kit.h"

namespace quendal {

ScreenId runNoMoreFiles(App& app) {
    const int type = app.search.searchType;
    if (type == searchType::duePrint) feedDueReportEnd(app);
    // With the screen below: the end of a walk is one write to the terminal.
    app.con.beepWithNextFrame();
    Screen& scr = app.scr();
    scr.setColor(app.colors().normal);
    scr.clear();
    if (type == searchType::scanFiles || type == searchType::totalFiles) drawSearchTotal(app);
    writeIn(app.con, app.colors(), app.colors().accent, 12, 1,
            "No more files to search! Press any key to clear file and return to first menu.");
    app.con.waitKey();
    return ScreenId::clearToFirstMenu;
}

}  // namespace quendal
