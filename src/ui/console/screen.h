#pragma once
// The 80 x 25 text screen as a plain value: cells of a CP437 code and two
// colours, a cursor and the colours in force. Every screen draws here; only a
// presenter copies it to a terminal.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace quendal {

inline constexpr int screenRows = 25;
inline constexpr int screenCols = 80;

struct ColorPair {
    int fg = 7;
    int bg = 0;
    friend bool operator==(ColorPair, ColorPair) = default;
};

struct Cell {
    std::uint8_t ch = ' ';
    std::uint8_t fg = 7;  // 0-15
    std::uint8_t bg = 0;  // 0-7
    friend bool operator==(Cell, Cell) = default;
};

class Screen {
public:
    Screen();

    // Colours in force. A foreground keeps 0-15; a background 8-15 shows as n - 8.
    void setColor(ColorPair c);
    void setColor(int fg, int bg) { setColor(ColorPair{fg, bg}); }
    ColorPair color() const { return color_; }

    // Fills every cell with blanks in the colours in force; cursor to 1,1.
    void clear();
    // Rows and columns count from 1.
    void locate(int row, int col);
    // Writes one item of text at the cursor. A text that does not fit the rest
    // of the row but is at most 80 long starts at column 1 of the next row.
    // Writing column 80 moves the cursor to column 1 of the next row; past the
    // last row the screen moves up.
    void print(std::string_view cp437);
    void printAt(int row, int col, std::string_view cp437) {
        locate(row, col);
        print(cp437);
    }
    // Writes one character with no fitting rule.
    void putChar(std::uint8_t ch);
    // A line break: column 1 of the next row, moving the screen up on row 25.
    void newline();
    // Blanks in the colours in force up to the column; if the cursor is already
    // at or past it, that column of the next row.
    void tab(int col);

    void showCursor(bool visible) { cursorVisible_ = visible; }
    bool cursorVisible() const { return cursorVisible_; }
    int row() const { return row_; }
    int col() const { return col_; }

    const Cell& cell(int row, int col) const { return cells_[row - 1][col - 1]; }
    // The characters of part of a row, as CP437 codes.
    std::string text(int row, int col, int count) const;
    std::string rowText(int row) const { return text(row, 1, screenCols); }

private:
    void scrollUp();
    void advance();

    std::array<std::array<Cell, screenCols>, screenRows> cells_{};
    ColorPair color_{};
    int row_ = 1, col_ = 1;
    bool pendingWrap_ = false;  // the last cell of row 25 was written
    bool cursorVisible_ = false;
};

}  // namespace quendal
