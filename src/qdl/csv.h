#pragma once
// Reading CSV as RFC 4180 has it (the writing is appendCsvField), a row at a
// time, so that an input of any size is read in the memory of one row.
#include <cstddef>
#include <cstdint>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

namespace quendal::qdl {

struct CsvRow {
    std::size_t line = 0;  // the line on which the row begins, from 1
    std::vector<std::string> fields;
};

// Rows of fields split by the delimiter, quoted ones with doubled quotes
// inside and line breaks allowed; rows end with CR LF, LF or CR. Empty lines
// are no rows. A UTF-8 byte-order mark at the start is skipped; a UTF-16 one
// is refused, as nothing after it reads as bytes of text.
class CsvReader {
public:
    // Reads `in` a block at a time. A row longer than maxRowSize bytes is
    // refused, so that no input can make one row take all memory.
    explicit CsvReader(std::istream& in, char delimiter = ',', std::size_t maxRowSize = SIZE_MAX);

    // The next row. False at the end of the input, or on a problem, which
    // problem() then names: a quote where none may stand, a quoted field
    // that the input ends inside ("line 4: a stray quote in field 2").
    bool next(CsvRow& row);
    // Empty while the input reads well.
    const std::string& problem() const { return problem_; }
    // The first line that is not empty, as it stands in the input (after a
    // byte-order mark, without its line end; no more than the first block
    // holds), for a look before its row is read: empty on a problem.
    std::string_view firstLine();

private:
    bool start();
    bool fill(std::size_t wanted);
    int peek() { return pos_ < end_ || fill(1) ? std::uint8_t(block_[pos_]) : -1; }
    bool fail(std::size_t line, const std::string& what);
    bool readRow(CsvRow& row);

    std::istream& in_;
    char delimiter_;
    std::size_t maxRowSize_;
    std::vector<char> block_;
    std::size_t pos_ = 0, end_ = 0;
    bool ended_ = false, readFailed_ = false, started_ = false;
    std::size_t line_ = 1;
    std::string problem_;
};

// The whole text at once: false with the problem as CsvReader words it.
bool readCsv(std::string_view text, std::vector<CsvRow>& rows, std::string& problem,
             char delimiter = ',');

}  // namespace quendal::qdl
