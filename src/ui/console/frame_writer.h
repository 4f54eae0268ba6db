#pragma once
// Turns the screen model into the bytes that bring a terminal up to date with
// it: only the cells that changed since the last update, each colour and
// cursor move only when needed, and nothing to undo at the end. Pure: the
// terminal presenter fills TerminalCodes from terminfo and writes the bytes.
//
// Why not ncurses' own doupdate: it ends every update by resetting the
// attributes (sgr0, and the colours of pair 0), which alone costs 14-24
// bytes, and it sets both colours at every change of pair.
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "ui/console/screen.h"

namespace quendal {

// What a terminal needs to be sent, already formatted where nothing varies.
// Terminal colours use the curses order (1 red, 4 blue).
struct TerminalCodes {
    std::function<std::string(int row, int col)> moveTo;  // 0-based; required
    std::function<std::string(int col)> toColumn;         // optional (hpa)
    std::function<std::string(int count)> right;          // optional (cuf)
    bool colors = true;                                   // else the roles show by attributes
    bool brightColors = true;                             // colours 8-15 exist; else bright is bold
    std::array<std::string, 16> setFg{};                  // by terminal colour
    std::array<std::string, 8> setBg{};
    std::string reset;                  // every attribute and colour off (sgr0)
    bool resetEndsLineDrawing = false;  // sgr0 also leaves the line-drawing set
    std::string bold, reverse, underline;
    std::string clear;  // the whole terminal blank, cursor home
    std::string showCursor, hideCursor;
    // The bytes of each CP437 code; a code with lineDrawing[code] set is a
    // character of the line-drawing set, between lineDrawingOn and lineDrawingOff.
    std::array<std::string, 256> glyph{};
    std::array<bool, 256> lineDrawing{};
    std::string lineDrawingOn, lineDrawingOff;
    // Writing the terminal's bottom-right cell does not scroll (am with xenl).
    bool lastCellSafe = true;
};

// The colours of the roles that a terminal without colours shows by
// attributes: cells of the highlight role in reverse video, of the accent role
// bold (underlined where the terminal has no bold), all others plain. A cell
// written in a named role (Cell::role) shows that role whatever its colours;
// only for a cell of no named role does its pair name the role, a pair that
// is also the normal one staying plain.
struct AttributeRoles {
    ColorPair normal{15, 1};
    ColorPair highlight{15, 4};
    ColorPair accent{15, 1};
    friend bool operator==(const AttributeRoles&, const AttributeRoles&) = default;
};

// The standard CP437 glyphs in UTF-8.
std::array<std::string, 256> utf8Glyphs();

// The codes of xterm-256color, for tests and as an example.
TerminalCodes xtermCodes();

class FrameWriter {
public:
    explicit FrameWriter(TerminalCodes codes) : codes_(std::move(codes)) {}

    // The terminal's size; the screen is drawn at its top-left.
    void setTerminalSize(int rows, int cols);
    // The roles' colours as configured (a new scheme redraws what it changes).
    void setRoles(const AttributeRoles& roles);
    // What the terminal shows is unknown (at the start, after a resize or a
    // stop): the next update clears it and writes every cell.
    void invalidate();
    // The bytes that make the terminal show the screen and its cursor.
    std::string update(const Screen& screen);
    // The bytes that leave the terminal plain: attributes off, cursor shown.
    std::string finish();

private:
    struct Style {
        int fg = -1, bg = -1;  // terminal colours; -1 none
        bool bold = false, reverse = false, underline = false;
        friend bool operator==(Style, Style) = default;
    };
    Style styleOf(const Cell& c) const;
    bool looksSame(const Cell& a, const Cell& b) const;
    std::string moveBytes(int row, int col) const;  // the shortest move there
    void moveTo(std::string& out, int row, int col);
    void setStyle(std::string& out, Style s);
    void setLineDrawing(std::string& out, bool on);
    void writeCell(std::string& out, int row, int col, const Cell& c);

    TerminalCodes codes_;
    AttributeRoles roles_;
    int termRows_ = screenRows, termCols_ = screenCols;
    std::array<std::array<Cell, screenCols>, screenRows> shown_{};
    bool shownValid_ = false;
    // The terminal's state as far as this writer knows it.
    bool styleKnown_ = false;
    Style style_;
    int lineDrawing_ = -1;     // -1 unknown
    int row_ = -1, col_ = -1;  // cursor; -1 unknown
    int cursorVisible_ = -1;   // -1 unknown
};

}  // namespace quendal
