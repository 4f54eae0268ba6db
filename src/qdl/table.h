#pragma once
// Rows of named columns written in the forms data tools read: aligned text
// for people, TSV, CSV, JSON (one array of objects) and JSON lines.
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace quendal::qdl {

enum class TableFormat { text, tsv, csv, json, jsonl };

// The format named on the command line, among those a subcommand allows.
std::optional<TableFormat> tableFormat(std::string_view name);

struct TableStyle {
    bool header = true;  // tsv, csv: the header row
    bool bom = false;    // a UTF-8 byte-order mark before everything
    bool lf = false;     // csv: lines end in LF alone instead of CR LF
    bool quoteAll = false;  // csv: every text quoted, names too; numbers and NULL bare
};

// One value of a row: a text (UTF-8), a number, or nothing (SQL's NULL).
struct Cell {
    enum class Kind { null, integer, real, text } kind = Kind::null;
    long long integer = 0;
    double real = 0;
    std::string text;

    static Cell ofText(std::string utf8) { return {Kind::text, 0, 0, std::move(utf8)}; }
    static Cell ofInteger(long long n) { return {Kind::integer, n, 0, {}}; }
    static Cell ofReal(double x) { return {Kind::real, 0, x, {}}; }
    bool numeric() const { return kind == Kind::integer || kind == Kind::real; }
};

// Column names as miller and csvkit make them unique: a repeated name gets
// "_2", "_3" … after it (a suffix that is itself taken is passed over); an
// empty one takes blankNames' name at its place, where given.
std::vector<std::string> uniqueNames(const std::vector<std::string>& names,
                                     const std::vector<std::string>& blankNames = {});

// The column name of a data file's field f (from 0) whose own name is empty:
// field1 … field6 for the texts, number for the seventh.
std::string blankFieldName(int f);

// Writes rows as they come, but for text, which must see every row to align
// the columns and so holds them until finish(). Numbers are written in the
// fewest digits that read back as the value; text, for people, shows control
// characters visibly and right-aligns numbers.
class TableWriter {
public:
    TableWriter(std::ostream& out, TableFormat format, TableStyle style = {});
    // The column names, made unique, before any row.
    void columns(const std::vector<std::string>& names);
    void row(const std::vector<Cell>& cells);
    // Ends the table (the JSON array's bracket, the aligned text).
    void finish();

private:
    void endLine();
    void flushIfLarge();

    std::ostream& out_;
    TableFormat format_;
    TableStyle style_;
    std::vector<std::string> names_;
    // Text: every cell as shown, one after another, with where each ends and
    // whether it is a number (right-aligned); and each column's width.
    struct ShownCell {
        std::size_t end;
        std::size_t columns;
        bool numeric;
    };
    std::string shown_;
    std::vector<ShownCell> shownCells_;
    std::vector<std::size_t> widths_;
    std::string buffer_;
    bool anyRow_ = false;
};

// A number in the form every format writes it: "125.5", "3", "1E+300".
std::string cellText(const Cell& cell);

}  // namespace quendal::qdl
