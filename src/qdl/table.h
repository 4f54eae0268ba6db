#pragma once
// Rows of named columns written in the forms data tools read: aligned text
// for people, TSV, CSV, JSON (one array of objects) and JSON lines.
#include <cstddef>
#include <cstring>
#include <memory>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "qdl/args.h"

namespace quendal::qdl {

enum class TableFormat { text, tsv, csv, json, jsonl };

// The format named on the command line, among those a subcommand allows.
std::optional<TableFormat> tableFormat(std::string_view name);

struct TableStyle {
    bool header = true;     // tsv, csv: the header row
    bool bom = false;       // a UTF-8 byte-order mark before everything
    bool lf = false;        // csv: lines end in LF alone instead of CR LF
    bool quoteAll = false;  // csv: every text quoted, names too; numbers and NULL bare
};

// The style the options ask for: --no-header, --bom, --lf, --quote all.
TableStyle tableStyle(const Options& options);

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

// A value of a row that stands elsewhere (a record's text, a name), so that
// a row is written without a string of its own for each cell.
struct CellView {
    enum class Kind { null, integer, real, text, cp437 } kind = Kind::null;
    std::string_view text;  // text: UTF-8; cp437: a data file's CP437 bytes
    long long integer = 0;
    double real = 0;

    static CellView ofText(std::string_view utf8) { return {Kind::text, utf8, 0, 0}; }
    static CellView ofCp437(std::string_view cp437) { return {Kind::cp437, cp437, 0, 0}; }
    static CellView ofInteger(long long n) { return {Kind::integer, {}, n, 0}; }
    static CellView ofReal(double x) { return {Kind::real, {}, 0, x}; }
    bool numeric() const { return kind == Kind::integer || kind == Kind::real; }
};

// Bytes of output gathered to be written in blocks. Rows are written straight
// into room made at the end, which is never zero-filled first (a string's
// resize would be), and the room is kept from block to block.
class OutputBuffer {
public:
    // Room for at least n more bytes, and where they go; commit() then says
    // where the writing ended.
    char* room(std::size_t n) {
        if (capacity_ - size_ < n) grow(n);
        return data_.get() + size_;
    }
    void commit(const char* end) { size_ = std::size_t(end - data_.get()); }
    void append(std::string_view s) {
        if (!s.empty()) std::memcpy(room(s.size()), s.data(), s.size());
        size_ += s.size();
    }
    void push(char c) {
        *room(1) = c;
        ++size_;
    }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    std::string_view view() const { return {data_.get(), size_}; }
    // Writes what is gathered to out and empties the buffer.
    void writeTo(std::ostream& out);

private:
    void grow(std::size_t n);

    std::unique_ptr<char[]> data_;
    std::size_t size_ = 0, capacity_ = 0;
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
    // The same row from values that stand elsewhere: the bytes are those
    // row() writes of the same values, a cp437 cell written as the text of
    // its UTF-8.
    void row(std::span<const CellView> cells);
    // Writes out what is gathered so far (before a notice on another stream);
    // text holds its rows until finish() all the same.
    void flush();
    // Ends the table (the JSON array's bracket, the aligned text).
    void finish();

private:
    void endLine();
    void flushIfLarge();
    void textRow(std::span<const CellView> cells);
    void delimitedRow(std::span<const CellView> cells);  // tsv, csv
    void jsonRow(std::span<const CellView> cells);       // json, jsonl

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
    // JSON: each column's key as written before its value, '"name": '.
    std::vector<std::string> keys_;
    OutputBuffer buffer_;
    std::vector<CellView> views_;  // row(cells)'s cells as views
    std::string scratch_;          // a cell's UTF-8, where a form must see it whole
    bool anyRow_ = false;
};

// A number in the form every format writes it: "125.5", "3", "1E+300".
std::string cellText(const Cell& cell);

}  // namespace quendal::qdl
