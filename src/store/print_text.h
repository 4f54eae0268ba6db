#pragma once
// Text on its way to the printer, built in memory so that a page or a record
// reaches the printer file in one write. It keeps the print column, so tabs,
// centring and the automatic line end of an 80-column printer come out as on
// paper.
#include <string>
#include <string_view>

namespace quendal {

inline constexpr int printerColumns = 80;
inline constexpr int pageLines = 66;

class PrintText {
public:
    // Characters at the print position; a line reaching 80 characters is ended
    // with CR LF by the printer itself, and the text goes on in column 1.
    void text(std::string_view chars);
    // Blanks up to the column; when the print position is already past it,
    // the next line at that column.
    void tab(int column);
    // The text centred on the line (centredColumn); an empty text prints
    // nothing.
    void centred(std::string_view chars);
    // CR LF.
    void endLine();
    void line(std::string_view chars) {
        text(chars);
        endLine();
    }
    // count line feeds and a line end: the paper moves count + 1 lines.
    void lineFeeds(int count);
    // Line feeds and a line end that complete a page holding `printed` lines
    // (linesToPageEnd); nothing when it is complete.
    void feedToPageEnd(int printed);

    const std::string& bytes() const { return bytes_; }
    int column() const { return column_; }
    // The lines the paper has moved since the text began, those the printer
    // ended by itself at 80 characters included; clear() keeps the count.
    int lines() const { return lines_; }
    void clear() { bytes_.clear(); }

private:
    std::string bytes_;
    int column_ = 1;  // where the next character goes
    int lines_ = 0;
};

// The lines that complete a page holding `printed` lines. Pages are counted by
// the lines actually printed, wrapped ones too, so that every page keeps its
// place on the paper; a page that ran past a sheet runs on to the end of the
// next one.
int linesToPageEnd(int printed);

// The column a text of that length starts in when centred: 40 - length / 2,
// a half column going to the even column (11 and 13 give 34, 60 gives 10).
int centredColumn(std::size_t length);

}  // namespace quendal
