/*
 * Shows the documentation pages in order, one screen at a time, and returns the screen id the
 * caller passed in. drawPage clears and fills the screen, while runDocumentation adds the pager
 * line and reads the keys.
 */
#include "help/documentation.h"

#include "ui/kit.h"

namespace quendal {

namespace {

constexpr ColorPair bodyColors{15, 0};
constexpr ColorPair headingColors{14, 0};
constexpr const char* pagerLine =
    "Press [SHIFT][PRINT] to print screen, [ESC] Menu or [SPACEBAR] for next page";

void drawPage(Screen& scr, const DocPage& page) {
    scr.setColor(bodyColors);
    scr.clear();
    for (const DocLine& line : page) {
        scr.setColor(line.heading ? headingColors : bodyColors);
        scr.printAt(line.row, 1, line.text);
    }
    scr.setColor(bodyColors);
}

}  // namespace

ScreenId runDocumentation(App& app, ScreenId back) {
    Screen& scr = app.scr();
    const auto& pages = documentationPages();
    for (std::size_t i = 0; i < pages.size(); ++i) {
        drawPage(scr, pages[i]);
        // The last page still waits for a key, because waitKey is called before last is tested.
        const bool last = i + 1 == pages.size();
        if (!last) {
            scr.setColor(headingColors);
            scr.printAt(25, 1, pagerLine);
            scr.setColor(bodyColors);
        }
        // The last page has no pager: any key leaves, as Esc does elsewhere.
        if (app.con.waitKey().is(keys::esc) || last) break;
    }
    // The pages use fixed colours, so the user's own are set again for the next screen.
    scr.setColor(app.colors().normal);
    return back;
}

}  // namespace quendal
