#pragma once
// A data file read from a path of the outside world, with what went wrong in
// words fit for "qdl: FILE: message".
#include <filesystem>
#include <string>

#include "store/data_file.h"
#include "store/record_store.h"

namespace quendal::qdl {

struct FileLoad {
    LoadError error = LoadError::none;
    std::string problem;  // empty when the file was read whole
};

// The whole of a regular file: "not found", "is a directory", "cannot be read".
FileRead readInputFile(const std::filesystem::path& file, std::string& problem);

// Reads the file into the store as the program loads one.
FileLoad loadDataFileAt(const std::filesystem::path& file, RecordStore& store);

}  // namespace quendal::qdl
