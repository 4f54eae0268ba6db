#pragma once
// A data file read from a path of the outside world, with what went wrong in
// words fit for "qdl: FILE: message".
#include <filesystem>
#include <istream>
#include <string>
#include <string_view>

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

// Why the bytes did not load, and where: "line 3: record 2, item 7: not a
// number", "the header announces 5 records, the file holds 3".
std::string faultText(const LoadFault& fault, std::string_view bytes);

// The line, from 1, on which the byte at offset stands (CR LF, LF or CR end one).
std::size_t lineAt(std::string_view bytes, std::size_t offset);

// The header's record count as a number of records: "5", "120.5".
std::string countText(double announced);

}  // namespace quendal::qdl
