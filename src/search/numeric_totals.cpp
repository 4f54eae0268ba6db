/*
 * Sums the numeric field of records 1 to recordCount, shows the result and returns to the main
 * menu after a key. The sum is added to what fileTotal already holds, so it must start at 0.
 */
#include "search/numeric_totals.h"

#include "ui/number_format.h"

namespace quendal {

ScreenId runNumericTotals(App& app) {
    Screen& scr = app.scr();
    scr.setColor(app.colors().normal);
    scr.clear();
    scr.printAt(12, 20, "Totaling All Numeric Fields of This File...");
    app.con.sleep(2.0);
    // fileTotal is 0 here: the main menu set it so.
    for (int r = 1; r <= app.store.recordCount; ++r) app.fileTotal += app.store.record(r).number;
    scr.printAt(14, 26, "Numeric total is  " + formatPattern(app.fileTotal, "#######.##"));
    scr.printAt(25, 33, "Press Any Key");
    app.con.waitKey();
    return ScreenId::mainMenu;
}

}  // namespace quendal
