// The hub for the file in memory: status panel, 18 functions, function keys.
#include <array>
#include <optional>

#include "app/menus.h"
#include "files/file_dialogs.h"
#include "store/printer.h"
#include "ui/edit_line.h"
#include "ui/highlight_menu.h"
#include "ui/kit.h"
#include "ui/number_format.h"

namespace quendal {

namespace {

// The 18 items fill rows 2 to 19, the whole left side of the frame; another would run into the
// rule at row 20.
constexpr int firstRow = 2;
constexpr int itemColumn = 5;
constexpr int frameColumn = 80;  // the frame's right side

// What a row leads to, and the key that stands for it where one does.
// `needs` records: fewer beep and show the menu afresh.
struct MainMenuItem {
    const char* text;
    std::optional<ScreenId> action;  // none: the page feed, which stays here
    int needsRecords = 0;
    std::optional<Key> hotKey = std::nullopt;  // a letter in either case
};

// Kept in screen order, since runMainMenu takes firstRow off the chosen row to index it: row 14
// gives 14 - 2 = 12, Scan File. L, U and F1 must not become hot keys here: itemOfKey is asked
// first and would take them over.
const std::array<MainMenuItem, 18> mainMenuItems = {{
    {" Add New Record        ", ScreenId::addNewRecord},
    {" Date / Subtitle       ", ScreenId::dateSubtitle},
    {" Disk Directory        ", ScreenId::diskDirectory},
    {" Edit Record           ", ScreenId::editRecord},
    {" Field Names           ", ScreenId::fieldNames},
    {" Numeric Totals        ", ScreenId::numericTotals},
    {" Set Up Program        ", ScreenId::setupMenu, 0, Key::ch('P')},
    {" Paper Feed 1 Page     ", std::nullopt},
    {" Print Current File    ", ScreenId::printCurrentFile},
    {" Quit Return to DOS    ", ScreenId::quitFromMainMenu, 0, Key::ch('Q')},
    {" Start New File/Clear  ", ScreenId::startNewFile},
    {" Save New file         ", ScreenId::askSaveName, 0, Key::ext(scan::f5)},
    {" Scan File             ", ScreenId::scanFile, 1, Key::ext(scan::f4)},
    {" Search For Record     ", ScreenId::searchMenu, 0, Key::ext(scan::f2)},
    {" Sort File             ", ScreenId::sortFile, 2, Key::ext(scan::f6)},
    {" Title                 ", ScreenId::titleLine},
    {" Print All Maint.Flags ", ScreenId::printAllFlags},
    {" Return To First Menu  ", ScreenId::returnToFirstMenu},
}};

// An extended key is matched by its scan code, a plain one as a letter, so Q and q both quit.
bool isHotKey(const MainMenuItem& item, Key key) {
    if (!item.hotKey) return false;
    return item.hotKey->extended() ? key.isExt(item.hotKey->scan)
                                   : key.letter(char(item.hotKey->code));
}

// The row a key stands for; none for a key of no row.
const MainMenuItem* itemOfKey(Key key) {
    for (const MainMenuItem& item : mainMenuItems)
        if (isHotKey(item, key)) return &item;
    return nullptr;
}

// Runs each time the main menu opens, so no search, total or report carries over from one function
// into the next.
void resetWorkingState(App& app) {
    SearchState& s = app.search;
    s.searchName.clear();
    s.searchType = 0;
    s.totalsMode = false;
    s.runningTotal = 0;
    s.searchFrom = 1;
    s.walkActive = false;
    s.inSearch = false;
    s.editFromSearch = false;
    app.flagReport = FlagReportState{};
    app.fileTotal = 0;
    app.newFileSequence = false;  // whatever way the sequence was left
    // Replaces whatever a function left in workingPath by the bare name; quitPrompt relies on this
    // when it saves without asking for a name.
    app.store.workingPath = app.store.currentFileName;
}

void drawFrame(Screen& scr) {
    using namespace glyph;
    // With the two corners and the middle tee these make 1 + 38 + 1 + 39 + 1 = 80 columns, which
    // puts the middle upright at column 40.
    const std::string left(38, dHoriz), right(39, dHoriz);
    scr.printAt(1, 1, dTopLeft + left + dTeeDown + right + dTopRight);
    for (int row = 2; row <= 19; ++row) {
        scr.printAt(row, 1, std::string(1, dVert));
        // Odd rows 3 to 11 are the rules under the panel's lines at rows 2 to 10; their tees take
        // columns 40 and 80, where the other rows have plain uprights.
        if (row <= 11 && row % 2 == 1)
            scr.printAt(row, 40, dTeeRight + right + dTeeLeft);
        else {
            scr.printAt(row, 40, std::string(1, dVert));
            scr.printAt(row, 80, std::string(1, dVert));
        }
    }
    scr.printAt(20, 1, dTeeRight + left + dTeeUp + right + dTeeLeft);
    for (int row = 21; row <= 22; ++row) {
        scr.printAt(row, 1, std::string(1, dVert));
        scr.printAt(row, 80, std::string(1, dVert));
    }
    scr.printAt(23, 1, dBottomLeft + std::string(78, dHoriz) + dBottomRight);
}

void drawScreen(App& app) {
    Screen& scr = app.scr();
    const ColorRoles& roles = app.colors();
    const RecordStore& store = app.store;
    scr.setColor(roles.frame);
    drawFrame(scr);
    scr.setColor(roles.normal);
    scr.printAt(2, 43, "QUENDAL");
    scr.printAt(4, 43, "CURRENT DATE: " + app.con.now().dateText());
    // Only the label: runMainMenu writes the time after it, at column 57, and its tick writes it
    // again.
    scr.printAt(6, 43, "CURRENT TIME: ");
    // Texts from the file stop before the frame's right side.
    const auto toFrame = [&] { return frameColumn - scr.col(); };
    scr.printAt(8, 43, "CURRENT FILE: ");
    // The width is worked out after the label is printed: from column 57 there are 80 - 57 = 23
    // characters, up to column 79.
    scr.print(fitText(store.currentFileName, toFrame()));
    scr.printAt(10, 43, "NO.  RECORDS:" + plainNumber(store.recordCount));
    scr.printAt(21, 3, "CURRENT   TITLE: ");
    scr.print(fitText(store.dataTitle, toFrame()));
    scr.printAt(22, 3, "FILE DATE/SUBTL: ");
    scr.print(fitText(store.dateLine, toFrame()));
    // The key names go into the blanks between the brackets, so the columns in the list must move
    // with the text: F1 at column 3 falls just inside the first bracket.
    drawKeyLegend(app.con, roles, 25,
                  " [  ] Help    [  ] Search    [ ] Quit    [  ] Scan     [  ] Save    [  ] Sort ",
                  {{3, "F1"}, {16, "F2"}, {31, "Q"}, {43, "F4"}, {57, "F5"}, {70, "F6"}});
    drawBannerLetter(app.con, roles, 'Q', 13, 50);
    drawBannerLetter(app.con, roles, 'D', 13, 58);
    drawBannerLetter(app.con, roles, 'L', 13, 66);
    scr.setColor(roles.normal);
}

void writeClock(App& app, int row, int col) {
    app.scr().printAt(row, col, app.con.now().timeText());
}

// Black but for a clock, until the spacebar.
ScreenId idleBlank(App& app) {
    clearScreenIn(app.con, whiteOnBlack);
    for (;;) {
        writeClock(app, 1, 70);
        // Waits no longer than the next second, so the clock keeps time; any key but the spacebar
        // only brings the next rewrite sooner.
        const auto key = app.con.poll(app.con.msToNextSecond());
        if (key && key->is(keys::space)) {
            app.scr().setColor(app.colors().normal);
            return ScreenId::mainMenu;
        }
    }
}

// Changes the file in memory and keeps no copy of the old letters. Nothing is redrawn here, so the
// caller opens the menu again to show the result.
void convertToUpperCase(RecordStore& store) {
    store.dataTitle = upperCase(store.dataTitle);
    store.workingPath = upperCase(store.workingPath);
    store.currentFileName = upperCase(store.currentFileName);
    store.dateLine = upperCase(store.dateLine);
    for (int f = 0; f < textFields; ++f) store.fieldNames[f] = upperCase(store.fieldNames[f]);
    for (int i = 1; i <= store.recordCount; ++i)
        for (auto& text : store.record(i).text) text = upperCase(text);
}

enum class Feed { line, page };

// A paper movement; printer trouble shows the error box and the menu afresh.
bool feed(App& app, Feed how) {
    // The false below tells runMainMenu that the error box has covered the menu, which then has to
    // be drawn again.
    if (how == Feed::page ? feedOnePage(app.printer) : feedOneLine(app.printer)) return true;
    showDiskOrPrinterError(app);
    return false;
}

}  // namespace

ScreenId runMainMenu(App& app) {
    Screen& scr = app.scr();
    scr.setColor(app.colors().normal);
    scr.clear();
    resetWorkingState(app);
    drawScreen(app);

    std::vector<std::string> texts;
    texts.reserve(mainMenuItems.size());
    for (const auto& item : mainMenuItems) texts.emplace_back(item.text);
    HighlightMenu menu(itemColumn, firstRow, texts, 180);
    menu.draw(app.con, app.colors());
    writeClock(app, 6, 57);
    const auto tick = [&] { writeClock(app, 6, 57); };

    for (;;) {
        const auto r = menu.run(app.con, app.colors(), tick);
        if (r.event == HighlightMenu::Event::idle) return idleBlank(app);

        const MainMenuItem* chosen = nullptr;
        if (r.event == HighlightMenu::Event::enter) {
            chosen = &mainMenuItems[r.row - firstRow];
        } else if (const Key k = r.key; (chosen = itemOfKey(k)) == nullptr) {
            // The keys of no row; every other key is ignored.
            if (k.letter('L')) {
                if (!feed(app, Feed::line)) return ScreenId::mainMenu;
            } else if (k.letter('U')) {
                convertToUpperCase(app.store);
                return ScreenId::mainMenu;
            } else if (k.isExt(scan::f1)) {
                return ScreenId::documentationFromMainMenu;
            }
            // Reached after a line feed that worked as well as after an unknown key: the menu is
            // still whole, so it is not redrawn.
            continue;
        }

        if (!chosen->action) {
            if (!feed(app, Feed::page)) return ScreenId::mainMenu;
            continue;
        }
        // With one record in memory Sort File beeps, as 1 is less than the 2 it needs, while Scan
        // File needs 1 and goes ahead.
        if (app.store.recordCount < chosen->needsRecords) {
            app.con.beep();
            return ScreenId::mainMenu;
        }
        // These two screens are steps of the new-file sequence as well; with the flag off
        // runDateSubtitle comes back here instead of going on to the field names.
        if (chosen->action == ScreenId::dateSubtitle || chosen->action == ScreenId::fieldNames)
            app.newFileSequence = false;
        return *chosen->action;
    }
}

}  // namespace quendal
