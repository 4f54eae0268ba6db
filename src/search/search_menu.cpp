/*
 * Offers the kinds of search and gathers what the chosen one needs before it starts. chooseSearch
 * turns a key into a search type; name searches then ask for a last file, if they walk over
 * several files, and for a name, while flag searches start at once. The answers go into
 * app.search, which the search loop reads after this screen returns its id. Esc at a question
 * returns to the main menu without starting a search.
 */
#include "search/search_menu.h"

#include <array>

#include "search/due_report.h"
#include "search/search_loop.h"
#include "state/key_search_names.h"
#include "store/file_sequence.h"
#include "ui/edit_line.h"
#include "ui/kit.h"

namespace quendal {

namespace {

constexpr int firstItemRow = 17;
constexpr int itemColumn = 22;

// The order is fixed: each item's first character is its key, digits 1 to 6 equal the searchType
// values, and drawSearchMenu picks the two flag items by index 4 and 5.
const std::array<const char*, 7> searchMenuItems = {
    "1) Search/Scan/Edit This File",    "2) Search/Scan/Edit Multiple Files:",
    "3) Search/Total #'s This File",    "4) Search/Total #'s Multiple Files",
    "5) Search/Scan/Edit Maint. Flags", "6) Search/Print Maintenance Flags",
    "7) Escape-Return to Menu",
};

// The whole menu, or its two maintenance flag items alone (the first menu's
// flag search).
enum class SearchChoices { all, flagsOnly };

void drawSearchMenu(App& app, SearchChoices choices) {
    Screen& scr = app.scr();
    const ColorRoles& roles = app.colors();
    scr.setColor(roles.frame);
    drawSingleBox(scr, 16, 20, 24, 59);
    scr.setColor(roles.normal);
    if (choices == SearchChoices::flagsOnly) {
        scr.printAt(19, itemColumn, searchMenuItems[4]);
        scr.printAt(21, itemColumn, searchMenuItems[5]);
        return;
    }
    for (int i = 0; i < int(searchMenuItems.size()); ++i)
        scr.printAt(firstItemRow + i, itemColumn, searchMenuItems[i]);
    // A second pass writes the leading digit again in the accent colour, over the text just drawn.
    for (int i = 0; i < int(searchMenuItems.size()); ++i)
        writeIn(app.con, roles, roles.accent, firstItemRow + i, itemColumn,
                std::string(1, searchMenuItems[i][0]));
}

// "Type name to search for: " at row 11; F1 asks again.
std::optional<std::string> askSearchName(App& app) {
    Screen& scr = app.scr();
    for (;;) {
        scr.setColor(app.colors().normal);
        scr.printAt(11, 3, "Type name to search for: ");
        app.stopColumn = 79;
        auto name = editLine(app.con, app.stopColumn);
        // Esc comes back as no value and anything but F1 as the name. An empty name is accepted
        // too, and matchesName takes it to match every record.
        if (!name || *name != f1Code) return name;
        clearRow(app.con, 11);
    }
}

int currentMonthNumber(App& app) {
    const LocalTime now = app.con.now();
    // Gives the YYMM form as a number: March 2024 is 24 * 100 + 3 = 2403.
    return (now.year % 100) * 100 + now.month;
}

// The last file of a walk of types 2 and 4; refused entries beep and ask
// again. None after Esc.
std::optional<int> askLastFile(App& app) {
    Screen& scr = app.scr();
    const ColorRoles& roles = app.colors();
    for (;;) {
        scr.setColor(roles.normal);
        scr.clear();
        writeIn(app.con, roles, roles.accent, 9, 1,
                "*** DO NOT USE THIS SEARCH IF YOU ARE ENTERING DATA. THE DATA WILL BE LOST ***");
        scr.printAt(10, 1, "                        Press [ESC] to return to menu.");
        writeIn(app.con, roles, roles.accent, 10, 32, "ESC");
        scr.setColor(roles.accent);
        scr.printAt(12, 7, "Enter Last File to Search (YYMM) or [ENTER] only to search to end: ");
        // Five characters, so that a YYMM and its point fit before the edge.
        app.stopColumn = 80;
        const auto entry = editLine(app.con, app.stopColumn);
        scr.setColor(roles.normal);
        if (!entry) return std::nullopt;
        // F1 is not a file number; it skips the check, beeps and asks again on a fresh screen like
        // a refused entry.
        if (*entry != f1Code) {
            const auto last = acceptLastFile(*entry, fileNumberOf(app.store.currentFileName),
                                             currentMonthNumber(app));
            if (last) return last;
        }
        app.con.beep();
    }
}

ScreenId startNameSearch(App& app, int type) {
    SearchState& s = app.search;
    const bool walk = type == searchType::scanFiles || type == searchType::totalFiles;
    if (walk) {
        const auto last = askLastFile(app);
        if (!last) return ScreenId::mainMenu;
        app.scr().clear();
        // The loop ends the walk once it has finished the file with this number.
        s.lastFileNumber = *last;
    }
    // The type and name are stored, and the walk is begun, only after this last question, so Esc
    // here leaves them as they were.
    const auto name = askSearchName(app);
    if (!name) return ScreenId::mainMenu;
    s.searchType = type;
    s.searchName = *name;
    if (type == searchType::totalThisFile || type == searchType::totalFiles) {
        // In this mode the loop adds up the numbers of matching records without stopping to show
        // them.
        s.totalsMode = true;
        s.searchFrom = 1;
    }
    if (walk) beginWalk(app);
    return ScreenId::searchLoop;
}

ScreenId startDueScan(App& app) {
    SearchState& s = app.search;
    s.searchType = searchType::dueScan;
    s.searchFrom = 1;
    s.totalsMode = false;
    // A flag scan always walks on to later files. It asks for no last file, and the loop tests
    // lastFileNumber only for name searches, so it goes on until no next file can be loaded.
    beginWalk(app);
    return ScreenId::searchLoop;
}

ScreenId chooseSearch(App& app, SearchChoices choices) {
    for (;;) {
        const Key key = app.con.waitKey();
        if (key.is(keys::esc) || key.is('7')) return ScreenId::mainMenu;
        if (key.is('5')) return startDueScan(app);
        if (key.is('6')) return startDuePrint(app);
        // The digit is the search type itself: '3' - '0' gives 3, totalThisFile. With only the
        // flag items offered, 1 to 4 fall through to the beep.
        if (choices == SearchChoices::all && key.code >= '1' && key.code <= '4')
            return startNameSearch(app, key.code - '0');
        app.con.beep();
    }
}

}  // namespace

ScreenId runSearchMenu(App& app) {
    app.scr().setColor(app.colors().normal);
    // Must come before the names panel, which expects its rows to have been cleared by the caller.
    app.scr().clear();
    drawKeySearchNames(app);
    drawSearchMenu(app, SearchChoices::all);
    return chooseSearch(app, SearchChoices::all);
}

ScreenId runRestrictedSearchMenu(App& app) {
    // Whatever an earlier search left, this one starts from record 1 with
    // nothing counted.
    app.search = SearchState{};
    // This also returns printAllFlags to its default, so an earlier Print All does not decide
    // which records are selected here.
    app.flagReport = FlagReportState{};
    app.scr().setColor(app.colors().normal);
    app.scr().clear();
    drawSearchMenu(app, SearchChoices::flagsOnly);
    return chooseSearch(app, SearchChoices::flagsOnly);
}

}  // namespace quendal
