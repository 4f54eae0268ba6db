// The title, the first menu and its idle blank.
#include "app/menus.h"
#include "harness.h"
#include "store/data_file.h"
#include "ui/kit.h"

namespace quendal::test {
namespace {

const ColorRoles roles = testColors();

TEST(TitleScreen, ShowsNameThenLeavesQueuedKeysForTheFirstMenu) {
    Harness h;
    // "p" typed during the two-second pause opens the main menu at once.
    h.journey("p", ScreenId::title);
    EXPECT_TRUE(h.shows(2, 43, "QUENDAL", roles.normal));
    EXPECT_EQ(h.at(4, 43, 14), "CURRENT DATE: ");
    // Two seconds went by on the title.
    EXPECT_EQ(h.at(6, 57, 8), "09:30:02");
}

TEST(TitleScreen, Layout) {
    Harness h;
    h.run(runTitle, "");
    EXPECT_TRUE(h.shows(10, 30, "QUENDAL", roles.accent));
    EXPECT_EQ(h.at(12, 24, 32), "Maintenance and purchase records");
}

// Code page 437 bytes: \xDA, \xBF, \xC0 and \xD9 are the corners, \xC4 and \xB3 the lines. One
// corner, 24 lines and one corner make 26 cells, so the box runs from column 50 to column 75. Each
// item is 22 cells wide and starts at column 52.
TEST(FirstMenu, BoxAndItemsOnTheLogoScreen) {
    Harness h;
    h.journey("");
    EXPECT_EQ(h.at(3, 50, 26), "\xDA" + std::string(24, '\xC4') + "\xBF");
    EXPECT_EQ(h.at(11, 50, 26), "\xC0" + std::string(24, '\xC4') + "\xD9");
    EXPECT_EQ(h.at(7, 50, 1), "\xB3");
    EXPECT_EQ(h.at(7, 75, 1), "\xB3");
    EXPECT_EQ(h.scr().cell(7, 75).fg, roles.frame.fg);
    EXPECT_TRUE(h.shows(4, 52, " Load An Old File     ", roles.highlight));
    EXPECT_TRUE(h.shows(10, 52, " Maint. Flag Search   ", roles.accent));
    EXPECT_FALSE(h.scr().cursorVisible());
}

// The items fill rows 4 to 10 and the bar starts on row 4, so one step up lands on row 10. The
// digits 8 and 2 in the second script move the bar as the arrow keys do.
TEST(FirstMenu, BarWrapsBothWays) {
    Harness up;
    up.journey("<Up>");
    EXPECT_TRUE(up.shows(10, 52, " Maint. Flag Search   ", roles.highlight));
    EXPECT_TRUE(up.shows(4, 52, " Load An Old File     ", roles.accent));
    Harness down;
    down.journey("8<Down>2");  // up to row 10, down to row 4, down to row 5
    EXPECT_TRUE(down.shows(5, 52, " Create A New File    ", roles.highlight));
    EXPECT_TRUE(down.shows(4, 52, " Load An Old File     ", roles.accent));
    EXPECT_TRUE(down.shows(10, 52, " Maint. Flag Search   ", roles.accent));
}

TEST(FirstMenu, QuitWithEmptyRecordOneEndsWhiteOnBlack) {
    // The third script reaches the same item by the bar: four steps up from row 4 pass rows 10, 9
    // and 8 and stop on row 7, where Enter chooses it.
    for (const char* keys : {"q", "Q", "<Up><Up><Up><Up><Enter>"}) {
        Harness h;
        h.app.store.recordCount = 3;
        h.app.store.record(2).text[0] = "LATER RECORDS DO NOT COUNT";
        h.journey(keys);
        EXPECT_EQ(h.at(1, 1, 80), std::string(80, ' ')) << keys;
        EXPECT_TRUE(h.colorAt(12, 40) == whiteOnBlack) << keys;
        // Without this check a script that ended early, with keys still unread, could pass
        // unnoticed.
        EXPECT_TRUE(h.keys.scriptDone());
    }
}

TEST(FirstMenu, QuitWithDataAsksToSave) {
    Harness h;
    h.app.store.recordCount = 1;
    // The third text field alone is filled, so one field other than the first is enough to bring
    // up the question.
    h.app.store.record(1).text[2] = "X";
    h.journey("q");
    EXPECT_TRUE(
        h.shows(12, 14, "Save this file before quitting ? (Y/N) or [ESC] Menu", roles.accent));
}

TEST(FirstMenu, DocumentationOpensAndComesBackHere) {
    Harness h;
    h.journey("d");
    EXPECT_EQ(h.at(1, 1, 20), "QUENDAL  Version 2.O");
    Harness back;
    back.journey("d<Esc>");
    EXPECT_TRUE(back.shows(4, 52, " Load An Old File     ", roles.highlight));
}

TEST(FirstMenu, IdleBlankAfterThreeMinutesAndSpacebarBack) {
    Harness early;
    early.journey("<wait 179>");
    EXPECT_EQ(early.at(4, 52, 17), " Load An Old File");

    Harness idle;
    // The blank starts at 180 seconds, not at 179. The two keys after it leave the blank up and
    // beep once each, which gives the 2 below; only the spacebar leads back.
    idle.journey("<wait 180>x<Down>");
    EXPECT_TRUE(idle.shows(1, 1, "Press spacebar for menu", whiteOnBlack));
    EXPECT_TRUE(idle.colorAt(25, 80) == whiteOnBlack);
    EXPECT_EQ(idle.keys.beeps(), 2);

    Harness back;
    back.journey("<wait 180><Space>");
    EXPECT_TRUE(back.shows(4, 52, " Load An Old File     ", roles.highlight));
}

TEST(FirstMenu, AKeyRestartsTheIdleCount) {
    Harness h;
    // The waits add up to 349 seconds, far beyond 180, so the menu stays only if F10 sets the
    // count back to zero.
    h.journey("<wait 170><F10><wait 179>");  // F10 does nothing but is a key
    EXPECT_EQ(h.at(4, 52, 17), " Load An Old File");
    Harness later;
    later.journey("<wait 170><F10><wait 180>");
    EXPECT_EQ(later.at(1, 1, 23), "Press spacebar for menu");
}

TEST(FirstMenu, NoIdleBlankAcrossMidnight) {
    Harness h;
    // Midnight comes 90 seconds into the wait and 180 seconds would be up at 00:01:30. The blank
    // must stay away for the whole 600 seconds, which end at 00:08:30.
    h.keys.setTime(LocalTime{1988, 6, 15, 23, 58, 30, 0});
    h.journey("<wait 600>");
    EXPECT_EQ(h.at(4, 52, 17), " Load An Old File");
}

TEST(FirstMenu, ProgramMenuWithEmptyStore) {
    Harness h;
    h.journey("P");
    EXPECT_EQ(h.at(10, 43, 16), "NO.  RECORDS: 0 ");
    EXPECT_EQ(h.at(8, 43, 15), "CURRENT FILE:  ");
}

}  // namespace
}  // namespace quendal::test
