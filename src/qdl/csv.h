#pragma once
// Reading CSV as RFC 4180 has it (the writing is appendCsvField).
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quendal::qdl {

struct CsvRow {
    std::size_t line = 0;  // the line on which the row begins, from 1
    std::vector<std::string> fields;
};

// Rows of comma-separated fields, quoted ones with doubled quotes inside and
// line breaks allowed; rows end with CR LF, LF or CR. Empty lines are no rows.
// A UTF-8 byte-order mark at the start is skipped. False on a quote where none
// may stand or a quoted field that the input ends inside; `problem` then
// names the line ("line 4: a stray quote in field 2").
bool readCsv(std::string_view text, std::vector<CsvRow>& rows, std::string& problem);

}  // namespace quendal::qdl
