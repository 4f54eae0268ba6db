/*
 * Puts the records in memory in order of one text field, chosen on its own screen. A digit 1-6
 * goes to the sort as the field number, and Esc leaves the order as it was. Either way control
 * returns to the main menu, with no file written here.
 */
#include "search/sort_file.h"

#include <algorithm>

#include "ui/kit.h"

namespace quendal {

bool keyLess(std::string_view a, std::string_view b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        // Where char is signed, codes above 127 would count as negative and sort before the
        // letters without these casts.
        return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
    });
}

void sortRecords(RecordStore& store, int field) {
    if (field < 1 || field > textFields || store.recordCount < 2) return;
    // Records are numbered from 1, so slot 0 stays out of the sort.
    const auto first = store.slots.begin() + 1;
    std::stable_sort(first, first + std::min(store.recordCount, maxRecords),
                     [f = field - 1](const Record& a, const Record& b) {
                         return keyLess(a.text[f], b.text[f]);
                     });
}

ScreenId runSortFile(App& app) {
    Screen& scr = app.scr();
    const ColorRoles& roles = app.colors();
    scr.setColor(roles.normal);
    scr.clear();
    scr.printAt(1, 1, "CURRENT FIELD NAMES");
    writeIn(app.con, roles, roles.frame, 2, 1, doubleRule);
    for (int f = 0; f < textFields; ++f)
        writeIn(app.con, roles, roles.accent, 3 + f, 1,
                std::to_string(f + 1) + ") " + app.store.fieldNames[f]);
    writeIn(app.con, roles, roles.frame, 9, 1, doubleRule);
    scr.printAt(11, 10, "Sort entire file by which field ?  Press 1-6 or [ESC] for menu");
    for (;;) {
        const Key key = app.con.waitKey();
        if (key.is(keys::esc)) return ScreenId::mainMenu;
        if (key.code >= '1' && key.code <= '6') {
            scr.clear();
            scr.printAt(12, 35, "Sorting...");
            app.con.show();
            // The character becomes the field number: '3' - '0' is 3, which the sort reads as
            // text[2].
            sortRecords(app.store, key.code - '0');
            return ScreenId::mainMenu;
        }
        app.con.beep();
    }
}

}  // namespace quendal
