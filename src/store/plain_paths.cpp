/*
 * Reads directory entries through the C library and splits, joins and normalises paths purely as
 * text, without asking the file system. fileNameOf and parentOf return views into the caller's
 * characters, which must outlive them; the functions returning std::string hand out copies.
 */
#include "store/plain_paths.h"

#include <cstring>
#include <vector>

namespace quendal {

DirEntries::DirEntries(const char* dir) : dir_(::opendir(dir)) {}

DirEntries::~DirEntries() {
    // A failed opendir leaves a null handle, which closedir must not be given.
    if (dir_) ::closedir(dir_);
}

const char* DirEntries::next() {
    if (!dir_) return nullptr;
    while (const dirent* entry = ::readdir(dir_)) {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0) return name;
    }
    return nullptr;
}

std::string_view fileNameOf(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string_view parentOf(std::string_view path) {
    const std::size_t lastName = path.find_last_not_of('/');
    if (lastName == std::string_view::npos) return path;  // no names at all
    // A trailing '/' ends in an empty name, whose parent is the path before it.
    if (lastName + 1 < path.size()) return path.substr(0, lastName + 1);
    const std::size_t slash = path.rfind('/', lastName);
    if (slash == std::string_view::npos) return {};
    // Stepping back over the whole run of slashes makes "a//b" give "a"; where nothing but slashes
    // comes before the name, as in "//a", one "/" is kept.
    const std::size_t before = path.find_last_not_of('/', slash);
    return before == std::string_view::npos ? path.substr(0, 1) : path.substr(0, before + 1);
}

std::string directoryOf(std::string_view path) {
    const std::string_view parent = parentOf(path);
    return parent.empty() ? "." : std::string(parent);
}

std::string joinPath(std::string_view dir, std::string_view name) {
    if (dir.empty() || (!name.empty() && name.front() == '/')) return std::string(name);
    std::string joined(dir);
    // back() needs a character to look at; an empty dir has already returned above.
    if (joined.back() != '/') joined += '/';
    joined += name;
    return joined;
}

std::string lexicallyNormal(std::string_view path) {
    // The library keeps a root of several slashes as it is, when it is all.
    if (path.find_first_not_of('/') == std::string_view::npos) return std::string(path);
    const bool rooted = path.front() == '/';
    // Used as a stack of views into path: a ".." takes off the name before it, so "a/b/../c"
    // leaves a and c.
    std::vector<std::string_view> names;
    bool trailing = false;  // a '/' after the last of names
    for (std::size_t at = 0; at < path.size();) {
        if (path[at] == '/') {
            ++at;
            continue;
        }
        std::size_t end = path.find('/', at);
        if (end == std::string_view::npos) end = path.size();
        const std::string_view name = path.substr(at, end - at);
        at = end;
        if (name == ".") {
            trailing = true;
        } else if (name != "..") {
            names.push_back(name);
            trailing = end < path.size();
        } else if (!names.empty() && names.back() != "..") {
            names.pop_back();
            trailing = true;
        } else if (!rooted) {
            // With no name to take off, a relative path keeps its ".."; a rooted one drops it, so
            // "/../a" gives "/a".
            names.push_back(name);
        }
    }
    // In "../." the "." has set trailing, which must be taken back to give "..".
    if (!names.empty() && names.back() == "..") trailing = false;
    std::string out = rooted ? "/" : "";
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) out += '/';
        out += names[i];
    }
    if (trailing && !names.empty()) out += '/';
    return out.empty() ? "." : out;
}

}  // namespace quendal
