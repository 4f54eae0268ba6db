#pragma once
// A data file read from a path of the outside world, with what went wrong in
// words fit for "qdl: FILE: message".
#include <filesystem>
#include <functional>
#include <istream>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "store/data_file.h"
#include "store/record_store.h"

namespace quendal::qdl {

struct FileLoad {
    LoadError error = LoadError::none;
    LoadFault fault;
    std::string bytes;    // the file as read
    std::string problem;  // empty when the file was read whole
};

// The whole of a regular file: "not found", "is a directory", "cannot be read".
FileRead readInputFile(const std::filesystem::path& file, std::string& problem);

// Reads the file into the store as the program loads one.
FileLoad loadDataFileAt(const std::filesystem::path& file, RecordStore& store);

// An operand of export, check or sql: a path, or "-" for one file read from
// `in`, refused ("more than 16 MiB, larger than any data file") past
// maxStandardInput bytes.
inline constexpr std::size_t maxStandardInput = 16u << 20;
FileRead readOperand(const std::string& operand, std::istream& in, std::string& problem);
FileLoad loadOperand(const std::string& operand, std::istream& in, RecordStore& store);

// The operands' files loaded one at a time into one store, each handed to
// use(operand, store), as the SQL tables take them: a file that does not
// load is told on err ("qdl: FILE: problem") and left out, allLoaded then
// false; an operand given again is read once, and said so. Stops, false,
// when use does.
bool loadEachOperandOnce(const std::vector<std::string>& operands, std::istream& in,
                         std::ostream& err, bool& allLoaded,
                         const std::function<bool(const std::string&, const RecordStore&)>& use);

// Why the bytes did not load, and where: "line 3: record 2, item 7: not a
// number", "the header announces 5 records, the file holds 3".
std::string faultText(const LoadFault& fault, std::string_view bytes);

// The line, from 1, on which the byte at offset stands (CR LF, LF or CR end one).
std::size_t lineAt(std::string_view bytes, std::size_t offset);

// The header's record count as a number of records: "5", "120.5".
std::string countText(double announced);

}  // namespace quendal::qdl
