#include "qdl/table.h"

#include <algorithm>
#include <set>

#include "qdl/text.h"
#include "store/record_store.h"

namespace quendal::qdl {

namespace {

constexpr std::size_t flushSize = 256 * 1024;

// Characters on the screen: every code point one column, as every letter of
// code page 437 is.
std::size_t columnsOf(std::string_view utf8) {
    return std::size_t(std::count_if(utf8.begin(), utf8.end(), [](char c) {
        return (std::uint8_t(c) & 0xc0) != 0x80;
    }));
}

}  // namespace

std::optional<TableFormat> tableFormat(std::string_view name) {
    static constexpr std::pair<std::string_view, TableFormat> names[] = {
        {"text", TableFormat::text}, {"tsv", TableFormat::tsv},     {"csv", TableFormat::csv},
        {"json", TableFormat::json}, {"jsonl", TableFormat::jsonl}};
    for (const auto& [n, f] : names)
        if (n == name) return f;
    return std::nullopt;
}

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

std::string blankFieldName(int f) {
    return f < textFields ? "field" + std::to_string(f + 1) : "number";
}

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

TableWriter::TableWriter(std::ostream& out, TableFormat format, TableStyle style)
    : out_(out), format_(format), style_(style) {
    if (style_.bom) buffer_ += "\xEF\xBB\xBF";
    if (format_ == TableFormat::json) buffer_ += '[';
}

void TableWriter::endLine() {
    if (format_ == TableFormat::csv && !style_.lf) buffer_ += '\r';
    buffer_ += '\n';
}

void TableWriter::flushIfLarge() {
    if (buffer_.size() < flushSize) return;
    out_.write(buffer_.data(), std::streamsize(buffer_.size()));
    buffer_.clear();
}

void TableWriter::columns(const std::vector<std::string>& names) {
    names_ = uniqueNames(names);
    widths_.assign(names_.size(), 0);
    if (!style_.header || format_ == TableFormat::json || format_ == TableFormat::jsonl ||
        format_ == TableFormat::text)
        return;
    for (std::size_t i = 0; i < names_.size(); ++i) {
        if (i) buffer_ += format_ == TableFormat::csv ? ',' : '\t';
        if (format_ == TableFormat::csv)
            appendCsvField(buffer_, names_[i], style_.quoteAll);
        else
            appendTsvField(buffer_, names_[i]);
    }
    endLine();
}

void TableWriter::row(const std::vector<Cell>& cells) {
    switch (format_) {
        case TableFormat::text:
            for (std::size_t i = 0; i < names_.size(); ++i) {
                const std::size_t from = shown_.size();
                if (i < cells.size()) appendVisibleText(shown_, cellText(cells[i]));
                const std::size_t columns = columnsOf(std::string_view(shown_).substr(from));
                widths_[i] = std::max(widths_[i], columns);
                shownCells_.push_back({shown_.size(), columns, i < cells.size() && cells[i].numeric()});
            }
            return;
        case TableFormat::tsv:
        case TableFormat::csv:
            for (std::size_t i = 0; i < cells.size(); ++i) {
                if (i) buffer_ += format_ == TableFormat::csv ? ',' : '\t';
                const std::string text = cellText(cells[i]);
                if (format_ == TableFormat::csv)
                    appendCsvField(buffer_, text,
                                   style_.quoteAll && cells[i].kind == Cell::Kind::text);
                else
                    appendTsvField(buffer_, text);
            }
            endLine();
            break;
        case TableFormat::json:
        case TableFormat::jsonl:
            if (format_ == TableFormat::json) buffer_ += anyRow_ ? ",\n  " : "\n  ";
            buffer_ += '{';
            for (std::size_t i = 0; i < cells.size() && i < names_.size(); ++i) {
                if (i) buffer_ += ", ";
                appendJsonString(buffer_, names_[i]);
                buffer_ += ": ";
                if (cells[i].kind == Cell::Kind::null)
                    buffer_ += "null";
                else if (cells[i].kind == Cell::Kind::text)
                    appendJsonString(buffer_, cells[i].text);
                else
                    buffer_ += cellText(cells[i]);
            }
            buffer_ += '}';
            if (format_ == TableFormat::jsonl) buffer_ += '\n';
            break;
    }
    anyRow_ = true;
    flushIfLarge();
}

void TableWriter::finish() {
    if (format_ == TableFormat::json) buffer_ += anyRow_ ? "\n]\n" : "]\n";
    if (format_ == TableFormat::text) {
        // Header, a rule under it, the rows; two blanks between columns and
        // none at a line's end.
        const std::size_t count = names_.size();
        std::vector<std::string> header;
        for (std::size_t i = 0; i < count; ++i) {
            header.push_back(visibleText(names_[i]));
            widths_[i] = std::max(widths_[i], columnsOf(header[i]));
        }
        const auto endLine = [&](std::size_t lineStart) {
            while (buffer_.size() > lineStart && buffer_.back() == ' ') buffer_.pop_back();
            buffer_ += '\n';
        };
        const auto pad = [&](std::size_t n) { buffer_.append(n, ' '); };
        if (style_.header) {
            std::size_t start = buffer_.size();
            for (std::size_t i = 0; i < count; ++i) {
                if (i) pad(2);
                buffer_ += header[i];
                pad(widths_[i] - columnsOf(header[i]));
            }
            endLine(start);
            start = buffer_.size();
            for (std::size_t i = 0; i < count; ++i) {
                if (i) pad(2);
                buffer_.append(widths_[i], '-');
            }
            endLine(start);
        }
        std::size_t from = 0;
        for (std::size_t c = 0; c < shownCells_.size(); c += count) {
            const std::size_t start = buffer_.size();
            for (std::size_t i = 0; i < count; ++i) {
                const ShownCell& cell = shownCells_[c + i];
                if (i) pad(2);
                const std::size_t gap = widths_[i] - cell.columns;
                if (cell.numeric) pad(gap);
                buffer_.append(shown_, from, cell.end - from);
                if (!cell.numeric) pad(gap);
                from = cell.end;
            }
            endLine(start);
            flushIfLarge();
        }
        shown_.clear();
        shownCells_.clear();
    }
    out_.write(buffer_.data(), std::streamsize(buffer_.size()));
    buffer_.clear();
    out_.flush();
}

}  // namespace quendal::qdl
