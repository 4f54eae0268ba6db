/*
 * Writes text into the cell grid and moves the cursor. print() and tab() send characters through
 * putChar(), which stores a cell, then calls advance(). Filling the bottom-right cell only sets
 * pendingWrap_; the next character or newline() scrolls, while locate() and clear() cancel it.
 */
#include "ui/console/screen.h"

#include <algorithm>

namespace quendal {

Screen::Screen() {
    clear();
}

void Screen::setColor(Paint p) {
    color_ = ColorPair{p.pair.fg & 15, p.pair.bg & 7};
    role_ = p.role;
}

void Screen::clear() {
    const Cell blank{' ', std::uint8_t(color_.fg), std::uint8_t(color_.bg), role_};
    // One row cell by cell, the others copied from it whole: a walk clears
    // the screen for every file.
    cells_[0].fill(blank);
    std::fill(cells_.begin() + 1, cells_.end(), cells_[0]);
    row_ = col_ = 1;
    pendingWrap_ = false;
}

void Screen::locate(int row, int col) {
    // Clamping keeps the indexes valid for putChar(), which does not check them.
    row_ = std::clamp(row, 1, screenRows);
    col_ = std::clamp(col, 1, screenCols);
    pendingWrap_ = false;
}

void Screen::scrollUp() {
    std::move(cells_.begin() + 1, cells_.end(), cells_.begin());
    const Cell blank{' ', std::uint8_t(color_.fg), std::uint8_t(color_.bg), role_};
    cells_[screenRows - 1].fill(blank);
}

void Screen::newline() {
    pendingWrap_ = false;
    col_ = 1;
    if (row_ < screenRows)
        ++row_;
    else
        scrollUp();
}

void Screen::advance() {
    if (col_ < screenCols) {
        ++col_;
    } else if (row_ < screenRows) {
        ++row_;
        col_ = 1;
    } else {
        pendingWrap_ = true;  // stays on the last cell until something follows
    }
}

void Screen::putChar(std::uint8_t ch) {
    if (pendingWrap_) newline();
    cells_[row_ - 1][col_ - 1] = Cell{ch, std::uint8_t(color_.fg), std::uint8_t(color_.bg), role_};
    advance();
}

void Screen::print(std::string_view text) {
    // From column 75 room is 6: 7 characters move to the next row, while 81 start here and wrap.
    // Empty text leaves a pending scroll waiting.
    const int room = pendingWrap_ ? 0 : screenCols - col_ + 1;
    if (int(text.size()) > room && text.size() <= std::size_t(screenCols) &&
        (col_ > 1 || pendingWrap_))
        newline();
    for (char c : text) putChar(std::uint8_t(c));
}

void Screen::tab(int col) {
    col = std::clamp(col, 1, screenCols);
    // At column 10, tab(10) writes nine blanks on the next row; the target cell itself stays
    // untouched, so the loop cannot wrap.
    if (pendingWrap_ || col_ >= col) newline();
    while (col_ < col) putChar(' ');
}

std::string Screen::text(int row, int col, int count) const {
    std::string out;
    for (int c = col; c < col + count && c <= screenCols; ++c) out += char(cell(row, c).ch);
    return out;
}

}  // namespace quendal
