#pragma once
// Pieces of std::filesystem done with the C library and plain strings, where
// the library's own cost the program more than they do: its directory
// iterator (a path and a cached status per entry) some 7 KB, its lexical
// normal form some 3 KB, its file status some 1 KB.
#include <dirent.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace quendal {

// A directory's entries, the names alone.
class DirEntries {
public:
    // Opened() false, with errno saying why, where dir cannot be read.
    explicit DirEntries(const char* dir);
    explicit DirEntries(const std::filesystem::path& dir) : DirEntries(dir.c_str()) {}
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

// As fs::exists, fs::is_directory and fs::is_regular_file with an error_code
// answer (false on any error), following a link.
inline bool pathExists(const std::filesystem::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}
inline bool isDirectoryAt(const std::filesystem::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
inline bool isRegularFileAt(const std::filesystem::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}
// Whether the name is there at all: a link, even one to nothing, counts.
inline bool entryExists(const std::filesystem::path& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// Path arithmetic as std::filesystem::path does it on this system, on plain
// strings: the library's own (its list of components, kept up to date by
// every change) costs the program some KB more.
//
// As path::filename: the last name, empty where the path ends in '/'.
std::string_view fileNameOf(std::string_view path);
// As path::parent_path: all but the last name, the root kept ("/a" gives "/",
// "a/b/" gives "a/b", "a" gives ""); a path of no names ("", "/") as it is.
std::string_view parentOf(std::string_view path);
// The directory the path's file lies in: parentOf, or "." for a bare name.
std::string directoryOf(std::string_view path);
// As dir / name: name alone where it is absolute or dir is empty, else with
// one '/' between them unless dir ends in one.
std::string joinPath(std::string_view dir, std::string_view name);

// The path as path::lexically_normal gives it: one '/' between names, no
// "." and no name followed by "..", no ".." after the root, "." for a path
// that comes to nothing ("" and a path of slashes alone stay as they are); a
// trailing '/' where the path ended in one, in "." or in a ".." that went,
// but not after a ".." that stays.
std::string lexicallyNormal(std::string_view path);

}  // namespace quendal
