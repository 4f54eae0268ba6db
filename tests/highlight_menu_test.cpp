/*
 * Checks a vertical menu with a moving bar: its colours, its keys and its idle event. Time is the
 * presenter's own clock, moved on by waits in the script, so minutes of idling cost no real time.
 * The menu keeps its bar row and idle count between calls of run, and draw resets both, which is
 * why many cases draw again first.
 */
#include "ui/highlight_menu.h"

#include "screen_fixture.h"

namespace quendal::test {
namespace {

struct HighlightMenuTest : ScreenFixture {
    // Three rows at column 40, rows 5-7.
    HighlightMenu menu{40, 5, {"ONE  ", "TWO  ", "THREE"}, 180};

    // Drawn here so that each test starts with the bar on row 5 and a fresh idle count.
    HighlightMenuTest() { menu.draw(con, roles); }

    // An empty result means the script ended while the menu was still waiting. A later call goes
    // on from the same bar row and idle count.
    std::optional<HighlightMenu::Result> run(std::string_view script,
                                             const std::function<void()>& tick = nullptr) {
        keys.type(script);
        try {
            return menu.run(con, roles, tick);
        } catch (const InputClosed&) {
            return std::nullopt;
        }
    }
    // Gives 0 when no row is highlighted and -1 when several are, so neither can pass for a row
    // from 5 to 7.
    int barRowOnScreen() {
        int found = 0;
        for (int row = 5; row <= 7; ++row)
            if (colorAt(row, 40) == roles.highlight) found = found ? -1 : row;
        return found;
    }
};

TEST_F(HighlightMenuTest, DrawPutsTheBarOnTheFirstRow) {
    EXPECT_EQ(at(5, 40, 5), "ONE  ");
    // Column 44 is a trailing blank of the label, so the bar must cover the full width.
    EXPECT_EQ(colorAt(5, 44), roles.highlight);
    EXPECT_EQ(colorAt(6, 40), roles.accent);
    EXPECT_EQ(colorAt(7, 44), roles.accent);
    EXPECT_EQ(scr().color(), roles.normal);
    EXPECT_FALSE(scr().cursorVisible());
}

TEST_F(HighlightMenuTest, ArrowsAndKeypadDigitsMoveTheBarWithWrap) {
    struct Case {
        const char* script;
        int bar;
    };
    // From row 5, "222" goes 6, 7 and back round to 5; "8<Up><Up>" goes 7, 6, 5.
    const Case cases[] = {
        {"<Down>", 6}, {"2", 6},          {"<Up>", 7},      {"8", 7},
        {"222", 5},    {"<Down><Up>", 5}, {"8<Up><Up>", 5}, {"<Down>2<Down>", 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        menu.draw(con, roles);
        EXPECT_FALSE(run(c.script));
        EXPECT_EQ(menu.barRow(), c.bar);
        EXPECT_EQ(barRowOnScreen(), c.bar);
        for (int row = 5; row <= 7; ++row) {
            if (row != c.bar) {
                EXPECT_EQ(colorAt(row, 40), roles.accent) << row;
            }
        }
    }
}

TEST_F(HighlightMenuTest, EnterReturnsTheBarRowAndOtherKeysGoToTheOwner) {
    auto r = run("2<Enter>");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->event, HighlightMenu::Event::enter);
    EXPECT_EQ(r->row, 6);
    EXPECT_EQ(scr().color(), roles.normal);

    struct Case {
        const char* script;
        Key key;
    };
    // The digit 1 is not a movement key, unlike 2 and 8. None of these keys moves the bar, so the
    // row stays at 6 from the earlier "2".
    const Case cases[] = {{"q", Key::ch('q')},
                          {"<Esc>", Key::ch(quendal::keys::esc)},
                          {"<F2>", Key::ext(scan::f2)},
                          {"1", Key::ch('1')}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        r = run(c.script);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->event, HighlightMenu::Event::key);
        EXPECT_TRUE(r->key == c.key);
        EXPECT_EQ(r->row, 6);
    }
}

TEST_F(HighlightMenuTest, IdleComesOnceAfterThreeMinutesWithoutAKey) {
    const int start = keys.now().secondsOfDay();
    auto r = run("<wait 200>");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->event, HighlightMenu::Event::idle);
    // The menu returns at the mark, with 20 of the 200 seconds still to pass.
    EXPECT_EQ(keys.now().secondsOfDay(), start + 180);
    EXPECT_FALSE(run(""));  // the rest of the wait passes with no second idle
    EXPECT_FALSE(run("<wait 600>"));
}

TEST_F(HighlightMenuTest, AnyKeyRestartsTheIdleCount) {
    // The key cancels the first 179 seconds; the second 179 carry over into the next call, where
    // one more second makes 180.
    EXPECT_FALSE(run("<wait 179>2<wait 179>"));
    auto r = run("<wait 1>");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->event, HighlightMenu::Event::idle);
    EXPECT_EQ(r->row, 6);
}

TEST_F(HighlightMenuTest, IdleMarkAtOrPastMidnightNeverComes) {
    struct Case {
        int hour, minute, second;
        bool idle;
    };
    // 23:56:59 is second 86219, and 180 more gives 86399, the last second of the day. One second
    // later the mark would be 86400, which the clock never shows because it starts again at 0.
    const Case cases[] = {{23, 56, 59, true}, {23, 57, 0, false}, {23, 59, 30, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.second + 60 * c.minute);
        keys.setTime(LocalTime{1988, 6, 15, c.hour, c.minute, c.second, 0});
        menu.draw(con, roles);
        auto r = run("<wait 600>");
        EXPECT_EQ(r.has_value(), c.idle);
        if (!r) continue;
        EXPECT_EQ(keys.now().secondsOfDay(), 86399);
        EXPECT_FALSE(run(""));
    }
}

TEST_F(HighlightMenuTest, WaitsBlockUntilTheNextTickOrTheIdleMark) {
    const int framesBefore = keys.frames();
    auto r = run("<wait 180>");
    ASSERT_TRUE(r);
    EXPECT_EQ(keys.frames() - framesBefore, 1);  // one wait reaches the mark

    menu.draw(con, roles);
    int ticks = 0;
    // A tick function splits the wait into seconds, so three seconds call it three times.
    EXPECT_FALSE(run("<wait 3>", [&] { ++ticks; }));
    EXPECT_EQ(ticks, 3);
}

TEST(HighlightMenuNoIdle, BlocksWithoutLimit) {
    HeadlessPresenter keys;
    Console con{keys};
    // No idle limit is passed, and the wait is longer than a day, so even crossing midnight must
    // bring no event.
    HighlightMenu menu{1, 1, {"A", "B"}};
    menu.draw(con, distinctColors());
    keys.type("<wait 100000>");
    EXPECT_THROW(menu.run(con, distinctColors()), InputClosed);
    EXPECT_EQ(keys.frames(), 1);
}

}  // namespace
}  // namespace quendal::test
