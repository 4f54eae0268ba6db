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

// The colour role a cell was written in, where the writer named one. A
// terminal without colours shows roles rather than colours, and two roles of
// a scheme may share their colours (the samples' accent is their normal).
enum class Role : std::uint8_t { none, normal, frame, highlight, accent };

// A role's colours as a scheme keeps them: the pair carries its role into
// the cells written in it. Assigning colours to it keeps its role.
struct RolePair : ColorPair {
    Role role = Role::none;
    constexpr RolePair() = default;
    constexpr RolePair(int fg, int bg, Role r) : ColorPair{fg, bg}, role(r) {}
    constexpr RolePair(const RolePair&) = default;
    constexpr RolePair& operator=(const RolePair& p) { return *this = ColorPair(p); }
    constexpr RolePair& operator=(ColorPair p) {
        fg = p.fg;
        bg = p.bg;
        return *this;
    }
};

// Colours to write in, with their role where it is known.
struct Paint {
    ColorPair pair;
    Role role = Role::none;
    constexpr Paint(ColorPair p) : pair(p) {}
    constexpr Paint(const RolePair& p) : pair(p), role(p.role) {}
    constexpr Paint(int fg, int bg) : pair{fg, bg} {}
};

struct Cell {
    std::uint8_t ch = ' ';
    std::uint8_t fg = 7;  // 0-15
    std::uint8_t bg = 0;  // 0-7
    Role role = Role::none;
    friend bool operator==(Cell, Cell) = default;
};

class Screen {
public:
    Screen();

    // Colours in force, and their role. A foreground keeps 0-15; a background
    // 8-15 shows as n - 8.
    void setColor(Paint p);
    void setColor(int fg, int bg) { setColor(ColorPair{fg, bg}); }
    ColorPair color() const { return color_; }
    Role role() const { return role_; }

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
    Role role_ = Role::none;
    int row_ = 1, col_ = 1;
    bool pendingWrap_ = false;  // the last cell of row 25 was written
    bool cursorVisible_ = false;
};

}  // namespace quendal
