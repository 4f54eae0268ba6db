#include "store/drives.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <tuple>

namespace quendal {

namespace fs = std::filesystem;

namespace {

// A data file is a few hundred kilobytes at most; anything far larger is not
// one, and reading it whole would only exhaust memory.
constexpr std::size_t maxReadBytes = 16u << 20;

char asciiUpper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string asciiUpper(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = asciiUpper(c);
    return out;
}

bool sameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (asciiUpper(a[i]) != asciiUpper(b[i])) return false;
    return true;
}

std::string_view trimBlanks(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

bool refusedChar(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u < 32 || u == 127 || c == '/' || c == '\\' || c == ':' || c == '*' || c == '?';
}

// Name and extension of an 8.3 name, or false when the name is not one.
bool splitShortName(std::string_view name, std::string_view& base, std::string_view& ext) {
    if (name.empty() || std::any_of(name.begin(), name.end(), refusedChar)) return false;
    const std::size_t point = name.find('.');
    if (point != std::string_view::npos && name.find('.', point + 1) != std::string_view::npos)
        return false;
    base = name.substr(0, point);
    ext = point == std::string_view::npos ? std::string_view{} : name.substr(point + 1);
    return !base.empty() && base.size() <= 8 && ext.size() <= 3;
}

// A DOS wildcard on one part of a name: "?" stands for any character or for
// none at the end, "*" for the rest.
bool matchesWildcard(std::string_view part, std::string_view pattern) {
    std::size_t i = 0;
    for (char p : pattern) {
        if (p == '*') return true;
        if (p == '?') {
            if (i < part.size()) ++i;
            continue;
        }
        if (i >= part.size() || asciiUpper(part[i]) != asciiUpper(p)) return false;
        ++i;
    }
    return i == part.size();
}

FileError splitDosPath(std::string_view dosPath, DosName& out) {
    std::string_view rest = trimBlanks(dosPath);
    char drive = 'C';
    if (rest.size() >= 2 && rest[1] == ':') {
        drive = asciiUpper(rest[0]);
        if (drive < 'A' || drive > 'Z') return FileError::invalidName;
        if (drive > 'D') return FileError::driveNotReady;
        rest = trimBlanks(rest.substr(2));
    }
    std::string_view base, ext;
    if (!splitShortName(rest, base, ext)) return FileError::invalidName;
    out.drive = drive;
    // "8806." is the name 8806, as DOS takes it.
    out.name = asciiUpper(ext.empty() ? base : rest);
    return FileError::none;
}

// Reads everything from fd; false on a read error or an absurd size.
bool readAll(int fd, std::string& bytes) {
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        bytes.append(buf, static_cast<std::size_t>(n));
        if (bytes.size() > maxReadBytes) return false;
    }
}

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

std::atomic<unsigned> tempCounter{0};

}  // namespace

bool parseDosPath(std::string_view dosPath, DosName& out) {
    return splitDosPath(dosPath, out) == FileError::none;
}

fs::path findEntry(const fs::path& dir, std::string_view name) {
    std::error_code ec;
    const fs::path exact = dir / std::string(name);
    if (fs::symlink_status(exact, ec).type() != fs::file_type::not_found && !ec) return exact;
    std::string best;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string entry = it->path().filename().string();
        // Of several spellings, always the same one.
        if (sameIgnoringCase(entry, name) && (best.empty() || entry < best)) best = entry;
    }
    return best.empty() ? fs::path{} : dir / best;
}

FileError writeFileAtomic(const fs::path& target, std::string_view bytes) {
    const fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");
    const std::string base = target.filename().string();

    struct stat old {};
    const bool hasOld = ::stat(target.c_str(), &old) == 0;
    if (hasOld && !S_ISREG(old.st_mode)) return FileError::writeFailed;

    // The point in front keeps the temporary file out of listings.
    fs::path temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = dir / ("." + base + "." + std::to_string(::getpid()) + "." +
                      std::to_string(tempCounter++) + ".tmp");
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) return FileError::writeFailed;
    }
    if (fd < 0) return FileError::writeFailed;

    const auto fail = [&] {
        if (fd >= 0) ::close(fd);
        ::unlink(temp.c_str());
        return FileError::writeFailed;
    };
    if (!writeAll(fd, bytes)) return fail();
    // Some file systems (FAT) refuse modes; the content matters more.
    if (hasOld) (void)::fchmod(fd, old.st_mode & 07777);
    if (::fsync(fd) != 0) return fail();
    const int closed = ::close(fd);
    fd = -1;
    if (closed != 0) return fail();
    if (::rename(temp.c_str(), target.c_str()) != 0) return fail();

    // The new content is complete and synced; a directory that cannot be
    // synced (some file systems do not support it) does not undo the save.
    const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        (void)::fsync(dirFd);
        ::close(dirFd);
    }
    return FileError::none;
}

Drives::Drives(fs::path dataDir) : dataDir_(std::move(dataDir)) {}

namespace {

// The directory of a drive letter A..D, empty when the drive is not ready.
fs::path driveDirectory(const fs::path& dataDir, char drive) {
    std::error_code ec;
    const fs::path dir = drive == 'C' ? dataDir : findEntry(dataDir, std::string(1, drive));
    if (dir.empty() || !fs::is_directory(dir, ec)) return {};
    return dir;
}

}  // namespace

FileRead Drives::read(std::string_view dosPath) const {
    DosName dos;
    if (const FileError e = splitDosPath(dosPath, dos); e != FileError::none) return {e, {}};
    const fs::path dir = driveDirectory(dataDir_, dos.drive);
    if (dir.empty()) return {FileError::driveNotReady, {}};
    const fs::path file = findEntry(dir, dos.name);
    if (file.empty()) return {FileError::notFound, {}};
    return readRegularFile(file);
}

FileRead readRegularFile(const fs::path& file) {
    // Non-blocking, so that a FIFO of that name cannot hang the program.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return {errno == ENOENT ? FileError::notFound : FileError::readFailed, {}};
    FileRead result;
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        result.error = FileError::readFailed;
    else if (!S_ISREG(st.st_mode))
        result.error = FileError::notFound;
    else if (!readAll(fd, result.bytes))
        result.error = FileError::readFailed;
    ::close(fd);
    if (result.error != FileError::none) result.bytes.clear();
    return result;
}

FileError Drives::writeAtomic(std::string_view dosPath, std::string_view bytes) const {
    DosName dos;
    if (const FileError e = splitDosPath(dosPath, dos); e != FileError::none) return e;
    const fs::path dir = driveDirectory(dataDir_, dos.drive);
    if (dir.empty()) return FileError::driveNotReady;
    const fs::path existing = findEntry(dir, dos.name);
    return writeFileAtomic(existing.empty() ? dir / dos.name : existing, bytes);
}

DirListing Drives::list(std::string_view drive, std::string_view extension) const {
    DirListing listing;
    const std::string_view d = trimBlanks(drive);
    const char letter = d.empty() ? '\0' : asciiUpper(d[0]);
    const bool wellFormed = d.size() == 1 || (d.size() == 2 && d[1] == ':');
    const fs::path dir = wellFormed && letter >= 'A' && letter <= 'D'
                             ? driveDirectory(dataDir_, letter)
                             : fs::path{};
    if (dir.empty()) {
        listing.error = FileError::driveNotReady;
        return listing;
    }

    std::error_code ec;
    fs::directory_iterator it(dir, ec);
    if (ec) {
        listing.error = FileError::driveNotReady;
        return listing;
    }
    for (fs::directory_iterator end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::string_view base, ext;
        if (name.front() == '.' || !splitShortName(name, base, ext)) continue;
        if (!matchesWildcard(ext, extension)) continue;
        std::error_code typeError;
        const fs::file_status status = it->status(typeError);
        if (typeError || (!fs::is_directory(status) && !fs::is_regular_file(status))) continue;
        listing.entries.push_back({asciiUpper(base), asciiUpper(ext), fs::is_directory(status)});
    }
    std::sort(listing.entries.begin(), listing.entries.end(),
              [](const DirEntry& a, const DirEntry& b) {
                  return std::tie(a.name, a.extension) < std::tie(b.name, b.extension);
              });

    struct statvfs vfs {};
    if (::statvfs(dir.c_str(), &vfs) == 0)
        listing.freeBytes = static_cast<std::uint64_t>(vfs.f_bavail) * vfs.f_frsize;
    return listing;
}

bool hasProtectedEnding(std::string_view name) {
    if (name.size() < 4) return false;
    const std::string ending = asciiUpper(name.substr(name.size() - 4));
    return ending == ".COM" || ending == ".BAS" || ending == ".EXE" || ending == ".DAT";
}

FileError Drives::remove(std::string_view dosPath) const {
    DosName dos;
    if (const FileError e = splitDosPath(dosPath, dos); e != FileError::none) return e;
    if (hasProtectedEnding(dos.name)) return FileError::invalidName;
    const fs::path dir = driveDirectory(dataDir_, dos.drive);
    if (dir.empty()) return FileError::driveNotReady;
    const fs::path file = findEntry(dir, dos.name);
    if (file.empty()) return FileError::notFound;
    struct stat st {};
    if (::lstat(file.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return FileError::notFound;
    if (::unlink(file.c_str()) != 0)
        return errno == ENOENT ? FileError::notFound : FileError::writeFailed;
    return FileError::none;
}

}  // namespace quendal
