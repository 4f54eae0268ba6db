/*
 * Builds printer output in bytes_ while column_ and lines_ follow the paper, so whatever appends
 * bytes must move them too. Line ends go through endLine, which puts column_ back to 1.
 */
#include "store/print_text.h"

#include <algorithm>

namespace quendal {

void PrintText::text(std::string_view chars) {
    for (char c : chars) {
        bytes_ += c;
        if (++column_ > printerColumns) endLine();
    }
}

void PrintText::tab(int column) {
    column = std::clamp(column, 1, printerColumns);
    if (column_ > column) endLine();
    // The clamp and the line end above keep this difference from going negative, which the cast
    // would turn into a huge count.
    bytes_.append(static_cast<std::size_t>(column - column_), ' ');
    column_ = column;
}

void PrintText::centred(std::string_view chars) {
    if (chars.empty()) return;
    tab(centredColumn(chars.size()));
    text(chars);
}

void PrintText::endLine() {
    bytes_ += "\r\n";
    column_ = 1;
    ++lines_;
}

void PrintText::lineFeeds(int count) {
    if (count > 0) {
        bytes_.append(static_cast<std::size_t>(count), '\n');
        lines_ += count;
    }
    endLine();
}

void PrintText::feedToPageEnd(int printed) {
    const int rest = linesToPageEnd(printed);
    // lineFeeds moves one line more than its count: after 60 lines, 6 remain, so 5 are asked for.
    if (rest > 0) lineFeeds(rest - 1);
}

int linesToPageEnd(int printed) {
    // The outer remainder turns 66 into 0 for a full page.
    return (pageLines - printed % pageLines) % pageLines;
}

int centredColumn(std::size_t length) {
    // Twice 40 - length / 2; an odd value is a half column.
    const long twice = 80 - static_cast<long>(length);
    long column = twice / 2;
    if (twice % 2 != 0) {
        const long below = (twice - 1) / 2;  // floor for either sign
        // For length 13, twice is 67 and below 33, so the column is 34.
        column = below % 2 == 0 ? below : below + 1;
    }
    return static_cast<int>(std::max(1L, column));
}

}  // namespace quendal
