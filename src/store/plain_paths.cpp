#include "store/plain_paths.h"

#include <cstring>
#include <vector>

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
    return nullptr;
}

std::string lexicallyNormal(std::string_view path) {
    // The library keeps a root of several slashes as it is, when it is all.
    if (path.find_first_not_of('/') == std::string_view::npos) return std::string(path);
    const bool rooted = path.front() == '/';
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
            names.push_back(name);
        }
    }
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
