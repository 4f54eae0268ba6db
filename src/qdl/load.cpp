#include "qdl/load.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace quendal::qdl {

FileRead readInputFile(const std::filesystem::path& file, std::string& problem) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) {
        problem = errno == ENOENT ? "not found" : std::strerror(errno);
        return {FileError::notFound, {}};
    }
    if (S_ISDIR(st.st_mode)) {
        problem = "is a directory";
        return {FileError::notFound, {}};
    }
    if (!S_ISREG(st.st_mode)) {
        problem = "not a regular file";
        return {FileError::notFound, {}};
    }
    FileRead read = readRegularFile(file);
    if (read.error != FileError::none) problem = "cannot be read";
    return read;
}

FileLoad loadDataFileAt(const std::filesystem::path& file, RecordStore& store) {
    FileLoad load;
    const FileRead read = readInputFile(file, load.problem);
    if (read.error != FileError::none) {
        load.error = LoadError::fileError;
        return load;
    }
    load.error = parseDataFile(read.bytes, store);
    switch (load.error) {
        case LoadError::none:
            break;
        case LoadError::fileError:
            load.problem = "cannot be read";
            break;
        case LoadError::inputPastEnd:
            load.problem = "the file ends before the records its header announces";
            break;
        case LoadError::garbled:
            load.problem = "garbled: not a data file";
            break;
    }
    return load;
}

}  // namespace quendal::qdl
