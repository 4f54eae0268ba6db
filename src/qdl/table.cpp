/*
 * Turns rows of cells into aligned text, TSV, CSV, JSON or JSON Lines. A TableWriter takes the
 * column names first, then the rows, then finish, which closes the table. Delimited and JSON rows
 * go into a memory buffer handed to the stream whenever it grows large, so what they hold does not
 * grow with the table. Text rows are kept until finish, since a late row can still widen a column.
 * A lookup by byte tells which cells can be copied as they stand and which need quoting, escaping
 * or conversion.
 */
#include "qdl/table.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <set>

#include "qdl/text.h"
#include "store/record_store.h"

namespace quendal::qdl {

namespace {

// Checked after a whole row, so the buffer may pass this size by the length of one row before it
// is emptied.
constexpr std::size_t flushSize = 256 * 1024;

// Characters on the screen: every code point one column, as every letter of
// code page 437 is.
std::size_t columnsOf(std::string_view utf8) {
    return std::size_t(std::count_if(utf8.begin(), utf8.end(),
                                     [](char c) { return (std::uint8_t(c) & 0xc0) != 0x80; }));
}

}  // namespace

// The match is exact, case included; an unknown name gives nullopt, which runSql answers with its
// usage status.
std::optional<TableFormat> tableFormat(std::string_view name) {
    static constexpr std::pair<std::string_view, TableFormat> names[] = {
        {"text", TableFormat::text},
        {"tsv", TableFormat::tsv},
        {"csv", TableFormat::csv},
        {"json", TableFormat::json},
        {"jsonl", TableFormat::jsonl}};
    for (const auto& [n, f] : names)
        if (n == name) return f;
    return std::nullopt;
}

// Blank names are filled in first, so that they too are checked for repeats. For a, a, a_2 the
// second column skips a_2, which the third carries itself, and becomes a_3; the third stays a_2.
std::vector<std::string> uniqueNames(const std::vector<std::string>& names,
                                     const std::vector<std::string>& blankNames) {
    std::vector<std::string> out = names;
    for (std::size_t i = 0; i < out.size(); ++i)
        if (out[i].empty() && i < blankNames.size()) out[i] = blankNames[i];
    // Names given stand as they are; a repeat takes the first free suffix.
    std::set<std::string> taken;
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (taken.insert(out[i]).second) continue;
        for (int n = 2;; ++n) {
            const std::string candidate = out[i] + "_" + std::to_string(n);
            if (std::find(names.begin() + long(i) + 1, names.end(), candidate) != names.end())
                continue;  // a later column carries that name itself
            if (taken.insert(candidate).second) {
                out[i] = candidate;
                break;
            }
        }
    }
    return out;
}

// Fields count from 0 here but from 1 in the names: field 0 is field1, and an index of textFields
// or more is number.
std::string blankFieldName(int f) {
    return f < textFields ? "field" + std::to_string(f + 1) : "number";
}

// A null comes out as an empty string, so the caller cannot tell it from an empty text here.
std::string cellText(const Cell& cell) {
    switch (cell.kind) {
        case Cell::Kind::null:
            return {};
        case Cell::Kind::integer:
            return std::to_string(cell.integer);
        case Cell::Kind::real:
            return decimalNumber(cell.real);
        case Cell::Kind::text:
            return cell.text;
    }
    return {};
}

// Makes room for n more bytes, at least doubling so that many small appends stay cheap: 4000 bytes
// held of 4096 and 10000 wanted give 14000. The old block is freed, so a pointer into it taken
// earlier no longer holds.
void OutputBuffer::grow(std::size_t n) {
    const std::size_t capacity = std::max({2 * capacity_, size_ + n, std::size_t(4096)});
    auto data = std::make_unique_for_overwrite<char[]>(capacity);
    if (size_) std::memcpy(data.get(), data_.get(), size_);
    data_ = std::move(data);
    capacity_ = capacity;
}

// The block itself is kept for the next rows; only the count of bytes goes back to zero.
void OutputBuffer::writeTo(std::ostream& out) {
    if (size_) out.write(data_.get(), std::streamsize(size_));
    size_ = 0;
}

namespace {

// What each byte asks of a form: quotes in CSV, an escape in TSV or JSON, or
// more than itself in UTF-8 (from CP437). A text none of whose bytes asks
// anything is written as it stands.
constexpr std::uint8_t csvQuoted = 1, tsvEscaped = 2, jsonEscaped = 4, upperHalf = 8;
// One byte may carry several needs: a line feed asks for all of 1, 2 and 4, a double quote for 1
// and 4, a comma for 1 alone.
constexpr std::array<std::uint8_t, 256> byteNeeds = [] {
    std::array<std::uint8_t, 256> needs{};
    for (char c : {',', '"', '\r', '\n'}) needs[std::uint8_t(c)] |= csvQuoted;
    for (char c : {'\t', '\n', '\r', '\\'}) needs[std::uint8_t(c)] |= tsvEscaped;
    for (int c = 0; c < 0x20; ++c) needs[std::size_t(c)] |= jsonEscaped;
    for (char c : {'"', '\\'}) needs[std::uint8_t(c)] |= jsonEscaped;
    for (std::size_t c = 0x80; c < 256; ++c) needs[c] |= upperHalf;
    return needs;
}();

// The needs of all the bytes together: a text with a tab gives tsvEscaped and jsonEscaped but not
// csvQuoted, so CSV may copy it while TSV may not.
std::uint8_t needsOf(std::string_view text) {
    std::uint8_t seen = 0;
    for (char c : text) seen |= byteNeeds[std::uint8_t(c)];
    return seen;
}

// The longest value, -9223372036854775808, takes 20 characters, so to_chars cannot run out of the
// 24.
void appendInteger(OutputBuffer& out, long long n) {
    char* p = out.room(24);
    out.commit(std::to_chars(p, p + 24, n).ptr);
}

void appendReal(OutputBuffer& out, double x) {
    out.commit(writeDecimalNumber(out.room(numberRoom), x));
}

}  // namespace

TableStyle tableStyle(const Options& o) {
    return TableStyle{.header = !o.noHeader, .bom = o.bom, .lf = o.lf, .quoteAll = o.quoteAll};
}

// The byte order mark has to precede everything else, the header included. Nothing reaches the
// stream yet: both go into the buffer.
TableWriter::TableWriter(std::ostream& out, TableFormat format, TableStyle style)
    : out_(out), format_(format), style_(style) {
    if (style_.bom) buffer_.append("\xEF\xBB\xBF");
    if (format_ == TableFormat::json) buffer_.push('[');
}

void TableWriter::endLine() {
    if (format_ == TableFormat::csv && !style_.lf) buffer_.push('\r');
    buffer_.push('\n');
}

void TableWriter::flushIfLarge() {
    if (buffer_.size() >= flushSize) buffer_.writeTo(out_);
}

// Hands on only what is in the buffer; rows of the text form wait in shown_ until finish.
void TableWriter::flush() {
    buffer_.writeTo(out_);
}

// To be called before the first row: textRow and jsonRow go by names_, and the widths start from
// zero here. Each JSON key is escaped once, with its colon, so that a row only copies it.
void TableWriter::columns(const std::vector<std::string>& names) {
    names_ = uniqueNames(names);
    widths_.assign(names_.size(), 0);
    keys_.clear();
    for (const std::string& name : names_) {
        std::string key;
        appendJsonString(key, name);
        keys_.push_back(key + ": ");
    }
    // The text form prints its header in finish, when the widths are known; the JSON forms carry
    // the names in every row.
    if (!style_.header || format_ == TableFormat::json || format_ == TableFormat::jsonl ||
        format_ == TableFormat::text)
        return;
    std::string header;
    for (std::size_t i = 0; i < names_.size(); ++i) {
        if (i) header += format_ == TableFormat::csv ? ',' : '\t';
        if (format_ == TableFormat::csv)
            appendCsvField(header, names_[i], style_.quoteAll);
        else
            appendTsvField(header, names_[i]);
    }
    buffer_.append(header);
    endLine();
}

// A Cell's kind is the view's kind of the same name.
static_assert(int(Cell::Kind::null) == int(CellView::Kind::null) &&
              int(Cell::Kind::integer) == int(CellView::Kind::integer) &&
              int(Cell::Kind::real) == int(CellView::Kind::real) &&
              int(Cell::Kind::text) == int(CellView::Kind::text));

void TableWriter::row(const std::vector<Cell>& cells) {
    views_.clear();
    for (const Cell& c : cells)
        views_.push_back({CellView::Kind(c.kind), c.text, c.integer, c.real});
    row(std::span<const CellView>(views_));
}

// Adds exactly one entry for each column, which finish relies on to find the rows again: missing
// cells become empty ones, surplus cells are dropped. The shown texts lie end to end in shown_, so
// an entry needs only its end: ab and cde give ends 2 and 5.
void TableWriter::textRow(std::span<const CellView> cells) {
    for (std::size_t i = 0; i < names_.size(); ++i) {
        const std::size_t from = shown_.size();
        if (i < cells.size()) {
            const CellView& c = cells[i];
            scratch_.clear();
            switch (c.kind) {
                case CellView::Kind::null:
                    break;
                case CellView::Kind::integer:
                    scratch_ = std::to_string(c.integer);
                    break;
                case CellView::Kind::real:
                    appendDecimalNumber(scratch_, c.real);
                    break;
                case CellView::Kind::text:
                    scratch_.assign(c.text);
                    break;
                case CellView::Kind::cp437:
                    appendCp437AsUtf8(scratch_, c.text);
                    break;
            }
            appendVisibleText(shown_, scratch_);
        }
        // Measured on the shown form, not the cell's own text, because escapes can make it longer.
        const std::size_t columns = columnsOf(std::string_view(shown_).substr(from));
        widths_[i] = std::max(widths_[i], columns);
        shownCells_.push_back({shown_.size(), columns, i < cells.size() && cells[i].numeric()});
    }
}

void TableWriter::row(std::span<const CellView> cells) {
    switch (format_) {
        case TableFormat::text:
            textRow(cells);
            return;
        case TableFormat::tsv:
        case TableFormat::csv:
            delimitedRow(cells);
            break;
        case TableFormat::json:
        case TableFormat::jsonl:
            jsonRow(cells);
            break;
    }
    // Set only after jsonRow has looked at it, so that the first row gets no comma before it.
    anyRow_ = true;
    flushIfLarge();
}

namespace {

// A number cell in the fewest digits that read back as its value; false
// when the cell is no number.
bool appendNumberCell(OutputBuffer& out, const CellView& c) {
    if (c.kind == CellView::Kind::integer)
        appendInteger(out, c.integer);
    else if (c.kind == CellView::Kind::real)
        appendReal(out, c.real);
    else
        return false;
    return true;
}

}  // namespace

void TableWriter::delimitedRow(std::span<const CellView> cells) {
    const bool csv = format_ == TableFormat::csv;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const CellView& c = cells[i];
        if (i) buffer_.push(csv ? ',' : '\t');
        // Nulls and numbers stand bare even with quoteAll: null, 5 and the text a,b make the CSV
        // line ,5,"a,b".
        if (c.kind == CellView::Kind::null || appendNumberCell(buffer_, c)) continue;
        if (c.kind == CellView::Kind::cp437) {
            if (csv) {
                // Room for the worst case: a CP437 character takes at most three bytes in UTF-8, a
                // doubled quote two, and the enclosing quotes two more. Ten characters reserve 32
                // bytes.
                buffer_.commit(writeCsvCp437Field(buffer_.room(2 + 3 * c.text.size()), c.text,
                                                  style_.quoteAll));
            } else if (needsOf(c.text) & (tsvEscaped | upperHalf)) {
                // Converted first and escaped after, into a second string since scratch_ is being
                // read.
                scratch_.clear();
                appendCp437AsUtf8(scratch_, c.text);
                std::string tsv;
                appendTsvField(tsv, scratch_);
                buffer_.append(tsv);
            } else {
                buffer_.append(c.text);
            }
            continue;
        }
        // Text of this kind is UTF-8 already, so bytes of the upper half ask for nothing here.
        if (!(needsOf(c.text) & (csv ? csvQuoted : tsvEscaped)) && !(csv && style_.quoteAll)) {
            buffer_.append(c.text);
            continue;
        }
        scratch_.clear();
        if (csv)
            appendCsvField(scratch_, c.text, style_.quoteAll);
        else
            appendTsvField(scratch_, c.text);
        buffer_.append(scratch_);
    }
    endLine();
}

// The comma goes before a row, not after it, because only finish knows which row was the last.
// Cells beyond the named columns have no key and are left out.
void TableWriter::jsonRow(std::span<const CellView> cells) {
    if (format_ == TableFormat::json) buffer_.append(anyRow_ ? ",\n  " : "\n  ");
    buffer_.push('{');
    for (std::size_t i = 0; i < cells.size() && i < names_.size(); ++i) {
        const CellView& c = cells[i];
        if (i) buffer_.append(", ");
        buffer_.append(keys_[i]);
        if (c.kind == CellView::Kind::null) {
            buffer_.append("null");
            continue;
        }
        if (appendNumberCell(buffer_, c)) continue;
        const bool cp437 = c.kind == CellView::Kind::cp437;
        // The shortcut must add the quotes itself; the functions below write them along with the
        // escapes.
        if (!(needsOf(c.text) & (cp437 ? jsonEscaped | upperHalf : jsonEscaped))) {
            buffer_.push('"');
            buffer_.append(c.text);
            buffer_.push('"');
            continue;
        }
        scratch_.clear();
        if (cp437)
            appendJsonCp437String(scratch_, c.text);
        else
            appendJsonString(scratch_, c.text);
        buffer_.append(scratch_);
    }
    buffer_.push('}');
    if (format_ == TableFormat::jsonl) buffer_.push('\n');
}

// To be called once, after the last row: without it a JSON array stays open and the text form
// prints no rows. An array without rows comes out as [] on one line.
void TableWriter::finish() {
    if (format_ == TableFormat::json) buffer_.append(anyRow_ ? "\n]\n" : "]\n");
    if (format_ == TableFormat::text) {
        // Header, a rule under it, the rows; two blanks between columns and
        // none at a line's end.
        const std::size_t count = names_.size();
        std::vector<std::string> header;
        // Widths take in the names even when the header is not shown.
        for (std::size_t i = 0; i < count; ++i) {
            header.push_back(visibleText(names_[i]));
            widths_[i] = std::max(widths_[i], columnsOf(header[i]));
        }
        std::string line;
        const auto endLine = [&] {
            while (!line.empty() && line.back() == ' ') line.pop_back();
            line += '\n';
            buffer_.append(line);
            line.clear();
        };
        const auto pad = [&](std::size_t n) { line.append(n, ' '); };
        if (style_.header) {
            for (std::size_t i = 0; i < count; ++i) {
                if (i) pad(2);
                line += header[i];
                pad(widths_[i] - columnsOf(header[i]));
            }
            endLine();
            for (std::size_t i = 0; i < count; ++i) {
                if (i) pad(2);
                line.append(widths_[i], '-');
            }
            endLine();
        }
        std::size_t from = 0;
        // With no columns textRow has added no entries, so the loop ends at once instead of
        // stepping by zero.
        for (std::size_t c = 0; c < shownCells_.size(); c += count) {
            for (std::size_t i = 0; i < count; ++i) {
                const ShownCell& cell = shownCells_[c + i];
                if (i) pad(2);
                // Cannot wrap below zero, as widths_ holds each column's maximum. A gap of 2 puts
                // two blanks before a number, or after a text.
                const std::size_t gap = widths_[i] - cell.columns;
                if (cell.numeric) pad(gap);
                line.append(shown_, from, cell.end - from);
                if (!cell.numeric) pad(gap);
                from = cell.end;
            }
            endLine();
            flushIfLarge();
        }
        shown_.clear();
        shownCells_.clear();
    }
    buffer_.writeTo(out_);
    out_.flush();
}

}  // namespace quendal::qdl
