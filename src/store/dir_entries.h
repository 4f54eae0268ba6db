#pragma once
// A directory's entries read with the C library, as the file layer needs
// them: the names alone. std::filesystem's directory iterator gives a path
// and a cached status per entry, and costs the program some 10 KB.
#include <dirent.h>

#include <filesystem>

namespace quendal {

class DirEntries {
public:
    // Opened() false, with errno saying why, where dir cannot be read.
    explicit DirEntries(const std::filesystem::path& dir);
    ~DirEntries();
    DirEntries(const DirEntries&) = delete;
    DirEntries& operator=(const DirEntries&) = delete;

    bool opened() const { return dir_ != nullptr; }
    // The next name in the system's order, "." and ".." left out; nullptr at
    // the end, on an error reading, or where dir was not opened. Valid until
    // the next call.
    const char* next();

private:
    DIR* dir_;
};

}  // namespace quendal
