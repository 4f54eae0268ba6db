#include "ui/edit_line.h"

#include "screen_fixture.h"

namespace quendal::test {
namespace {

struct EditLineTest : ScreenFixture {
    int stopColumn = 71;
    bool closed = false;
    KeepTyped keep;

    // Types the script into an entry at (row, col).
    std::optional<std::string> enter(int row, int col, std::string_view script) {
        scr().locate(row, col);
        keys.type(script);
        closed = false;
        try {
            return editLine(con, stopColumn, keep);
        } catch (const InputClosed&) {
            closed = true;
            return std::nullopt;
        }
    }
};

TEST_F(EditLineTest, TextIsEchoedAndReturnedInUpperCase) {
    struct Case {
        const char* script;
        std::string result;
        std::string shown;
    };
    const Case cases[] = {
        {"<Enter>", "", ""},
        {"abc<Enter>", "ABC", "ABC"},
        {"work site 12.5-/<Enter>", "WORK SITE 12.5-/", "WORK SITE 12.5-/"},
        {"<#130><Enter>", "\x90", "\x90"},
        {"a<Tab>b<Enter>", "AB", "AB"},
        {"a<Right>b<Up><Down>c<Enter>", "ABC", "ABC"},
        {"ab<Left>c<Enter>", "AC", "AC"},
        {"<BS><BS>a<Enter>", "A", "A"},
        {"a<Home><Enter>", std::string("A\0G", 3), std::string("A\0G", 3)},
        {"<Del><Enter>", std::string("\0S", 2), std::string("\0S", 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        keys.resetBeeps();
        scr().clear();
        EXPECT_EQ(enter(5, 10, c.script), c.result);
        EXPECT_EQ(at(5, 10, int(c.shown.size()) + 1), c.shown + " ");
        EXPECT_EQ(keys.beeps(), 0);
        EXPECT_EQ(scr().row(), 6);
        EXPECT_EQ(scr().col(), 1);
        EXPECT_FALSE(scr().cursorVisible());
    }
}

TEST_F(EditLineTest, StopColumnLimitsTheEntryWithABeep) {
    struct Case {
        int startCol, stop, typed;
        std::size_t kept;
    };
    const Case cases[] = {{1, 71, 70, 69}, {10, 71, 61, 60}, {25, 41, 16, 15}, {1, 71, 75, 69}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.startCol << " to " << c.stop);
        keys.resetBeeps();
        scr().clear();
        stopColumn = c.stop;
        // Typed at a person's pace: each key past the limit comes after a pause.
        std::string script(c.kept, 'x');
        for (int extra = int(c.kept); extra < c.typed; ++extra) script += "x<wait 0.2>";
        const auto text = enter(13, c.startCol, script + "<Enter>");
        ASSERT_TRUE(text);
        EXPECT_EQ(*text, std::string(c.kept, 'X'));
        EXPECT_EQ(keys.beeps(), c.typed - int(c.kept));
        EXPECT_EQ(at(13, c.startCol, int(c.kept) + 1), std::string(c.kept, 'X') + " ");
    }
}

// entryStop: an entry from any column takes exactly its length, the key
// after it beeps.
TEST_F(EditLineTest, AnEntryStopGivesTheEntryItsLength) {
    struct Case {
        int startCol;
        std::size_t length;
    };
    const Case cases[] = {{1, 69}, {25, 15}, {10, 60}, {54, 12}, {52, 3}, {78, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.length << " from " << c.startCol);
        keys.resetBeeps();
        scr().clear();
        stopColumn = entryStop(c.startCol, c.length);
        const auto text = enter(13, c.startCol, std::string(c.length, 'x') + "x<wait 0.2><Enter>");
        ASSERT_TRUE(text);
        EXPECT_EQ(*text, std::string(c.length, 'X'));
        EXPECT_EQ(keys.beeps(), 1);
    }
}

TEST_F(EditLineTest, AKeyTypedAheadOfTheTakeBackIsDroppedWithIt) {
    stopColumn = 5;
    // The Backspace and the Enter each came before the take-back: both go.
    EXPECT_FALSE(enter(2, 1, "abcd<BS>e<Enter>"));
    EXPECT_TRUE(closed);
    EXPECT_EQ(keys.beeps(), 2);
    EXPECT_EQ(at(2, 1, 5), "ABC  ");
    EXPECT_EQ(scr().col(), 4);  // the cursor never rests on the stop column

    keys.resetBeeps();
    EXPECT_EQ(enter(3, 1, "abcd<wait 0.2><BS>e<wait 0.2><Enter>"), "ABE");
    EXPECT_EQ(keys.beeps(), 1);

    // F1 still ends the entry; Tab is passed over and the key after it dropped.
    EXPECT_EQ(enter(4, 1, "abcd<F1>"), f1Code);
    EXPECT_EQ(enter(5, 1, "abcd<Tab>x<wait 0.2><Enter>"), "ABC");
}

TEST_F(EditLineTest, ExtendedKeyReachingTheStopIsTakenBackWhole) {
    stopColumn = 5;
    struct Case {
        const char* script;
        std::string result;
    };
    const Case cases[] = {{"ab<Home><wait 0.2><Enter>", "AB"},
                          {"abc<Home><wait 0.2><Enter>", "ABC"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        keys.resetBeeps();
        scr().clear();
        EXPECT_EQ(enter(2, 1, c.script), c.result);
        EXPECT_EQ(keys.beeps(), 1);
        EXPECT_EQ(at(2, 1, 5), c.result + std::string(5 - c.result.size(), ' '));
    }
}

TEST_F(EditLineTest, StopColumnZeroIsTakenAndStoredAs79) {
    stopColumn = 0;
    const auto text = enter(4, 1, std::string(78, 'q') + "<wait 0.2><Enter>");
    EXPECT_EQ(stopColumn, 79);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->size(), 77u);
}

TEST_F(EditLineTest, F1EndsAtOnceLeavingTheTypedTextOnScreen) {
    EXPECT_EQ(enter(8, 20, "ab<F1>c"), f1Code);
    EXPECT_EQ(f1Code, std::string("\0;", 2));
    EXPECT_EQ(at(8, 20, 3), "AB ");
    EXPECT_EQ(scr().row(), 8);
    EXPECT_EQ(scr().col(), 22);
    EXPECT_FALSE(keys.scriptDone());
}

TEST_F(EditLineTest, EscAbandonsTheEntry) {
    EXPECT_EQ(enter(8, 1, "abc<Esc>d"), std::nullopt);
    EXPECT_FALSE(closed);
    EXPECT_FALSE(scr().cursorVisible());
    EXPECT_FALSE(keys.scriptDone());
}

TEST_F(EditLineTest, CursorShowsDuringTheEntry) {
    EXPECT_FALSE(enter(8, 1, "ab"));
    EXPECT_TRUE(closed);
    EXPECT_TRUE(scr().cursorVisible());
}

// Input that ends in the middle of an entry hands what was typed to the
// entry's keeper, as Enter would have returned it; an entry that ends by a
// key, or holds nothing, hands over nothing.
TEST_F(EditLineTest, InputEndingMidEntryHandsTheTextToTheKeeper) {
    struct Case {
        const char* script;
        int stop;
        std::optional<std::string> kept;
        bool closes = true;  // false: a key ended the entry first
    };
    const Case cases[] = {
        {"ab c", 71, "AB C"},
        {"ab<BS>", 71, "A"},
        {"a<Home>", 71, std::string("A\0G", 3)},
        {"", 71, std::nullopt},
        {"a<BS>", 71, std::nullopt},
        {"abcd", 5, "ABC"},  // the character at the stop column is not kept
        {"abc<Enter>", 71, std::nullopt, false},
        {"abc<Esc>", 71, std::nullopt, false},
        {"abc<F1>", 71, std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        stopColumn = c.stop;
        std::optional<std::string> kept;
        keep = [&](const std::string& typed) { kept = typed; };
        enter(3, 1, c.script);
        EXPECT_EQ(kept, c.kept);
        EXPECT_EQ(closed, c.closes);
    }
    // A number entry keeps what was typed since F1 started it again.
    std::optional<std::string> kept;
    keys.type("12<F1>3");
    scr().locate(4, 1);
    EXPECT_THROW(editNumberLine(con, stopColumn, [&](const std::string& t) { kept = t; }),
                 InputClosed);
    EXPECT_EQ(kept, "3");
}

TEST(UpperCase, LettersAndTheSevenAccentedCapitals) {
    struct Case {
        unsigned char in, out;
    };
    const Case cases[] = {{'a', 'A'}, {'z', 'Z'}, {'A', 'A'}, {'1', '1'}, {'-', '-'}, {'{', '{'},
                          {'`', '`'}, {132, 142}, {148, 153}, {129, 154}, {130, 144}, {164, 165},
                          {134, 143}, {135, 128}, {160, 160}, {0, 0},     {255, 255}};
    for (const Case& c : cases) EXPECT_EQ(upperCaseChar(c.in), c.out) << int(c.in);
    EXPECT_EQ(upperCase("work site \x82"), "WORK SITE \x90");
}

}  // namespace
}  // namespace quendal::test
