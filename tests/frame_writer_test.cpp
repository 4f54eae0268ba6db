#include "ui/console/frame_writer.h"

#include <gtest/gtest.h>

#include <string>

namespace quendal {
namespace {

const char* const menuItems[] = {" Load An Old File     ", " Create A New File    ",
                                 " Program menu         "};

// A screen in the samples' colours (15 on 1) with a menu bar (15 on 4) on
// row 4 + bar.
Screen menuScreen(int bar) {
    Screen s;
    s.setColor(15, 1);
    s.clear();
    for (int i = 0; i < 3; ++i) {
        s.setColor(15, i == bar ? 4 : 1);
        s.printAt(4 + i, 52, menuItems[i]);
    }
    return s;
}

TEST(FrameWriter, FirstUpdateClearsAndWritesEveryCellThenNothingUntilAChange) {
    FrameWriter w(xtermCodes());
    const Screen s = menuScreen(0);
    const std::string first = w.update(s);
    EXPECT_EQ(first.rfind("\x1b[?25l\x1b(B\x1b[m\x1b[H\x1b[2J\x1b[97m\x1b[44m ", 0), 0u) << first;
    EXPECT_NE(first.find(" Load An Old File     "), std::string::npos);
    EXPECT_EQ(w.update(s), "");
}

TEST(FrameWriter, AMenuBarMoveWritesTwoRowsAndOneColourChange) {
    FrameWriter w(xtermCodes());
    w.update(menuScreen(0));
    const std::string move = w.update(menuScreen(1));
    EXPECT_EQ(move,
              "\x1b[4;52H Load An Old File     "
              "\x1b[5;52H\x1b[41m Create A New File    ");
    EXPECT_LE(move.size(), 80u);
    // Back up: the bar's row first, in the bar's colours, then the row left.
    EXPECT_EQ(w.update(menuScreen(0)),
              "\x1b[4;52H Load An Old File     "
              "\x1b[5;52H\x1b[44m Create A New File    ");
}

TEST(FrameWriter, PcColoursInTerminalOrder) {
    const struct {
        int fg, bg;
        bool brightColors;
        const char* codes;
    } cases[] = {
        {1, 4, true, "\x1b[34m\x1b[41m"},   // PC blue on red
        {4, 1, true, "\x1b[31m\x1b[44m"},   // PC red on blue
        {6, 3, true, "\x1b[33m\x1b[46m"},   // brown on cyan
        {14, 0, true, "\x1b[93m"},          // yellow, bright colour 11; black stays
        {8, 7, true, "\x1b[90m\x1b[47m"},   // dark grey on light grey
        {14, 0, false, "\x1b[1m\x1b[33m"},  // 8 colours: bright is bold
    };
    for (const auto& c : cases) {
        TerminalCodes codes = xtermCodes();
        codes.brightColors = c.brightColors;
        FrameWriter w(codes);
        Screen s;
        w.update(s);  // 7 on 0 everywhere
        s.setColor(c.fg, c.bg);
        s.printAt(1, 1, "X");
        EXPECT_EQ(w.update(s), std::string("\x1b[1;1H") + c.codes + "X") << c.fg << " on " << c.bg;
    }
}

TEST(FrameWriter, LeavingBoldOnAnEightColourTerminalResets) {
    TerminalCodes codes = xtermCodes();
    codes.brightColors = false;
    FrameWriter w(codes);
    Screen s;
    w.update(s);
    s.setColor(15, 0);
    s.printAt(1, 1, "A");
    s.setColor(7, 0);
    s.print("B");
    EXPECT_EQ(w.update(s), "\x1b[1;1H\x1b[1mA\x1b(B\x1b[m\x1b[37m\x1b[40mB");
}

TEST(FrameWriter, TheCursorShowsWhereTheModelHasIt) {
    FrameWriter w(xtermCodes());
    Screen s;
    w.update(s);
    s.locate(12, 30);
    s.showCursor(true);
    EXPECT_EQ(w.update(s), "\x1b[12;30H\x1b[?12l\x1b[?25h");
    EXPECT_EQ(w.update(s), "");
    s.print("AB");
    EXPECT_EQ(w.update(s), "AB");  // the cursor was there and moved on with the text
    s.showCursor(false);
    EXPECT_EQ(w.update(s), "\x1b[?25l");
}

TEST(FrameWriter, AShortGapIsWrittenAgainRatherThanJumpedOver) {
    FrameWriter w(xtermCodes());
    Screen s;
    w.update(s);
    s.printAt(3, 10, "A");
    s.printAt(3, 13, "B");
    s.printAt(3, 40, "C");
    EXPECT_EQ(w.update(s), "\x1b[3;10HA  B\x1b[40GC");
}

TEST(FrameWriter, LineDrawingWhereThereIsNoUnicode) {
    TerminalCodes codes = xtermCodes();
    for (auto& g : codes.glyph) g = "?";
    codes.glyph[201] = "l";
    codes.glyph[205] = "q";
    codes.glyph['A'] = "A";
    codes.lineDrawing[201] = codes.lineDrawing[205] = true;
    FrameWriter w(codes);
    Screen s;
    w.update(s);
    s.printAt(1, 1,
              "\xc9\xcd"
              "A");
    EXPECT_EQ(w.update(s), "\x1b[1;1H\x1b(0lq\x1b(BA");
}

TEST(FrameWriter, TheBottomRightCellIsLeftAloneWhereWritingItWouldScroll) {
    TerminalCodes codes = xtermCodes();
    codes.lastCellSafe = false;
    FrameWriter w(codes);
    Screen s;
    w.update(s);
    s.printAt(25, 79, "XY");
    EXPECT_EQ(w.update(s), "\x1b[79GX");  // the cursor is on row 25 after the first frame
    w.setTerminalSize(30, 100);           // now it is not the terminal's last cell
    s.printAt(25, 80, "Z");
    EXPECT_EQ(w.update(s), "Z");
}

TEST(FrameWriter, InvalidateRedrawsEverythingAndFinishLeavesTheTerminalPlain) {
    FrameWriter w(xtermCodes());
    Screen s;
    s.showCursor(true);
    w.update(s);
    w.invalidate();
    const std::string again = w.update(s);
    EXPECT_EQ(again.rfind("\x1b(B\x1b[m\x1b[H\x1b[2J", 0), 0u);
    EXPECT_GT(again.size(), 2000u);
    EXPECT_EQ(w.finish(), "\x1b(B\x1b[m");  // the cursor already shows
    EXPECT_EQ(FrameWriter(xtermCodes()).finish(), "\x1b(B\x1b(B\x1b[m\x1b[?12l\x1b[?25h");
}

// vt100, vt220, xterm-mono, or NO_COLOR set: no colours, only attributes.
TerminalCodes monochromeCodes() {
    TerminalCodes codes = xtermCodes();
    codes.colors = false;
    return codes;
}

TEST(FrameWriter, WithoutColoursTheMenuBarIsReverseVideoInTheSamplesScheme) {
    // Every role of the samples' scheme is bright white, so brightness tells
    // the bar from the other rows no more than it tells anything else.
    FrameWriter w(monochromeCodes());
    w.update(menuScreen(0));
    EXPECT_EQ(w.update(menuScreen(1)),
              "\x1b[4;52H Load An Old File     "
              "\x1b[5;52H\x1b[7m Create A New File    ");
    // Back: still in reverse for the bar's row; only a reset ends it.
    EXPECT_EQ(w.update(menuScreen(0)),
              "\x1b[4;52H Load An Old File     "
              "\x1b[5;52H\x1b(B\x1b[m Create A New File    ");
}

TEST(FrameWriter, WithoutColoursEachRoleHasItsAttribute) {
    const AttributeRoles samples;  // normal, frame and accent 15 on 1; highlight 15 on 4
    const AttributeRoles distinct{{7, 0}, {0, 15}, {15, 0}};
    const struct {
        const char* name;
        AttributeRoles roles;
        bool bold;  // the terminal has bold
        ColorPair cell;
        const char* codes;
    } cases[] = {
        {"samples: normal", samples, true, {15, 1}, ""},
        {"samples: highlight", samples, true, {15, 4}, "\x1b[7m"},
        {"samples: accent is normal's pair, so plain", samples, true, {15, 1}, ""},
        {"normal", distinct, true, {7, 0}, ""},
        {"highlight, background 15 as 7", distinct, true, {0, 7}, "\x1b[7m"},
        {"accent", distinct, true, {15, 0}, "\x1b[1m"},
        {"accent without bold", distinct, false, {15, 0}, "\x1b[4m"},
        {"a pair of no role", distinct, true, {14, 3}, ""},
    };
    for (const auto& c : cases) {
        TerminalCodes codes = monochromeCodes();
        if (!c.bold) codes.bold.clear();
        FrameWriter w(codes);
        w.setRoles(c.roles);
        Screen s;
        s.setColor(c.roles.normal);
        s.clear();
        w.update(s);
        s.setColor(c.cell);
        s.printAt(1, 1, "X");
        EXPECT_EQ(w.update(s), std::string("\x1b[1;1H") + c.codes + "X") << c.name;
    }
}

// The samples' menu as the kit writes it: each row in the role it stands for.
Screen menuScreenInRoles(int bar) {
    const RolePair normal{15, 1, Role::normal}, highlight{15, 4, Role::highlight},
        accent{15, 1, Role::accent};
    Screen s;
    s.setColor(normal);
    s.clear();
    for (int i = 0; i < 3; ++i) {
        s.setColor(i == bar ? highlight : accent);
        s.printAt(4 + i, 52, menuItems[i]);
    }
    s.setColor(normal);
    s.printAt(12, 10, "plain text");
    return s;
}

TEST(FrameWriter, WithoutColoursRolesShowEvenWhereTheirColoursAreEqual) {
    // The samples' accent is their normal pair: the menu's rows are still
    // bold, the bar reverse, normal text plain.
    FrameWriter w(monochromeCodes());
    const std::string first = w.update(menuScreenInRoles(0));
    EXPECT_NE(first.find("\x1b[7m Load An Old File     "), std::string::npos) << first;
    EXPECT_NE(first.find("\x1b[1m Create A New File    "), std::string::npos) << first;
    EXPECT_NE(first.find("\x1b[12;1H         plain text"), std::string::npos) << first;
    EXPECT_EQ(w.update(menuScreenInRoles(1)),
              "\x1b[4;52H\x1b[1m Load An Old File     "
              "\x1b[5;52H\x1b(B\x1b[m\x1b[7m Create A New File    ");
    // Underlined where the terminal has no bold.
    TerminalCodes noBold = monochromeCodes();
    noBold.bold.clear();
    EXPECT_NE(
        FrameWriter(noBold).update(menuScreenInRoles(0)).find("\x1b[4m Create A New File    "),
        std::string::npos);
}

TEST(FrameWriter, OnColourTerminalsRolesChangeNoByte) {
    const auto untagged = [](int bar) {
        Screen s = menuScreen(bar);
        s.printAt(12, 10, "plain text");
        return s;
    };
    for (int bar : {0, 1}) {
        FrameWriter plain(xtermCodes()), roles(xtermCodes());
        EXPECT_EQ(roles.update(menuScreenInRoles(bar)), plain.update(untagged(bar))) << bar;
        EXPECT_EQ(roles.update(menuScreenInRoles(1 - bar)), plain.update(untagged(1 - bar))) << bar;
    }
    // A cell whose role alone changed is not written again.
    FrameWriter w(xtermCodes());
    w.update(menuScreen(1));
    Screen same = menuScreenInRoles(1);
    same.setColor(15, 1);
    same.printAt(12, 10, "          ");
    EXPECT_EQ(w.update(same), "");
}

TEST(FrameWriter, ANewSchemeRedrawsOnlyWhereRolesShowByAttributes) {
    const AttributeRoles other{{7, 0}, {0, 7}, {15, 0}};
    FrameWriter mono(monochromeCodes());
    mono.update(menuScreen(0));
    mono.setRoles(AttributeRoles{});
    EXPECT_EQ(mono.update(menuScreen(0)), "");  // the same roles: nothing changed
    mono.setRoles(other);
    EXPECT_GT(mono.update(menuScreen(0)).size(), 2000u);

    FrameWriter colour(xtermCodes());
    colour.update(menuScreen(0));
    colour.setRoles(other);
    EXPECT_EQ(colour.update(menuScreen(0)), "");
}

}  // namespace
}  // namespace quendal
