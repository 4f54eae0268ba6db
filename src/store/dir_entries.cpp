/*
 * Walks a directory's names through one handle, held from construction to destruction.
 */
#include "store/dir_entries.h"

#include <cstring>

namespace quendal {

DirEntries::DirEntries(const std::filesystem::path& dir) : dir_(::opendir(dir.c_str())) {}

DirEntries::~DirEntries() {
    if (dir_) ::closedir(dir_);
}

const char* DirEntries::next() {
    if (!dir_) return nullptr;
    while (const dirent* entry = ::readdir(dir_)) {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0) return name;
    }
    // errno stays as readdir left it, so a caller that cleared it can tell an error from the end.
    return nullptr;
}

}  // namespace quendal
