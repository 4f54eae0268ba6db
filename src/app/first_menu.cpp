// The start screen's menu box over the logo screen.
#include <array>

#include "app/menus.h"
#include "files/file_selection.h"
#include "store/record_store.h"
#include "ui/highlight_menu.h"
#include "ui/kit.h"

namespace quendal {

namespace {

struct FirstMenuItem {
    const char* text;
    char hotKey;
    ScreenId action;
};

// The order is the order on the screen: runFirstMenu takes firstRow off the chosen row to find the
// item, so row 6 gives 6 - 4 = 2, the Program menu. The hot keys have to differ, as the first
// match wins.
const std::array<FirstMenuItem, 7> firstMenuItems = {{
    {" Load An Old File     ", 'L', ScreenId::loadOldFile},
    {" Create A New File    ", 'C', ScreenId::createNewFile},
    {" Program menu         ", 'P', ScreenId::mainMenu},
    {" Quit Return To DOS   ", 'Q', ScreenId::quitFromFirstMenu},
    {" Documentation Pages  ", 'D', ScreenId::documentationFromFirstMenu},
    {" Blank Template-Load  ", 'B', ScreenId::blankTemplate},
    {" Maint. Flag Search   ", 'M', ScreenId::flagSearch},
}};

// The seven items take rows 4 to 10, inside the box drawn from row 3 to row 11; an eighth would
// land on its bottom edge.
constexpr int firstRow = 4;
constexpr int itemColumn = 52;

void drawMenuBox(App& app) {
    app.scr().setColor(app.colors().frame);
    drawSingleBox(app.scr(), 3, 50, 11, 75);
}

// The screen goes dark until the spacebar brings the menu back.
ScreenId idleBlank(App& app) {
    clearScreenIn(app.con, whiteOnBlack);
    app.scr().printAt(1, 1, "Press spacebar for menu");
    for (;;) {
        // The logo was cleared away too, so the way back is the screen that draws it again, not
        // ScreenId::firstMenu, which puts up only the box.
        if (app.con.waitKey().is(keys::space)) return ScreenId::logoAndFirstMenu;
        app.con.beep();
    }
}

}  // namespace

ScreenId runFirstMenu(App& app, LogoScreen logo) {
    if (logo == LogoScreen::draw) drawLogoScreen(app.con, app.colors());
    drawMenuBox(app);
    std::vector<std::string> texts;
    texts.reserve(firstMenuItems.size());
    for (const auto& item : firstMenuItems) texts.emplace_back(item.text);
    HighlightMenu menu(itemColumn, firstRow, texts, 180);
    menu.draw(app.con, app.colors());
    for (;;) {
        const auto result = menu.run(app.con, app.colors());
        if (result.event == HighlightMenu::Event::idle) return idleBlank(app);
        if (result.event == HighlightMenu::Event::enter)
            return firstMenuItems[result.row - firstRow].action;
        // A key that is no item's letter goes unanswered, and the same menu runs on.
        for (const auto& item : firstMenuItems)
            if (result.key.letter(item.hotKey)) return item.action;
    }
}

ScreenId runCreateNewFile(App& app) {
    if (hasData(app.store)) {
        if (!confirmDiscard(app)) return ScreenId::logoAndFirstMenu;
        app.scr().clear();
    }
    // Makes runDateSubtitle go on to the field names instead of the main menu.
    app.newFileSequence = true;
    return ScreenId::dateSubtitle;
}

}  // namespace quendal
