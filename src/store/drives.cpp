#include "store/drives.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <pthread.h>
#include <pwd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iterator>
#include <optional>
#include <string>
#include <tuple>

#include "store/blanks.h"
#include "store/host_name.h"
#include "store/limits.h"
#include "store/plain_paths.h"
#include "ui/console/write_all.h"

namespace quendal {

namespace fs = std::filesystem;

namespace {

// A data file is a few hundred kilobytes at most; anything far larger is not
// one, and reading it whole would only exhaust memory.
constexpr std::size_t maxReadBytes = 16u << 20;

char asciiUpper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
using quendal::asciiUpper;  // the whole name's, declared in the header

bool sameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (asciiUpper(a[i]) != asciiUpper(b[i])) return false;
    return true;
}

// A blank ends a name for DOS, so one inside a name is refused too.
bool refusedChar(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u <= 32 || u == 127 || c == '/' || c == '\\' || c == ':' || c == '*' || c == '?';
}

// Name and extension of an 8.3 name, or false when the name is not one.
bool splitShortName(std::string_view name, std::string_view& base, std::string_view& ext) {
    if (name.empty() || std::any_of(name.begin(), name.end(), refusedChar)) return false;
    const std::size_t point = name.find('.');
    if (point != std::string_view::npos && name.find('.', point + 1) != std::string_view::npos)
        return false;
    base = name.substr(0, point);
    ext = point == std::string_view::npos ? std::string_view{} : name.substr(point + 1);
    return !base.empty() && base.size() <= maxBaseNameLength && ext.size() <= maxExtensionLength;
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

// Whether a try that must not wait was refused because it would have, or
// because this system cannot try so (an older kernel, a file system
// without it): a notice is due either way.
bool wouldWait(int error) {
    return error == EAGAIN || error == ENOSYS || error == EINVAL || error == E2BIG ||
           error == EOPNOTSUPP;
}

// Reads everything from fd, a regular file of `expected` bytes as fstat saw
// it, straight into `bytes`; false on a read error or an absurd size. A read
// short of what was asked is the end of a regular file, so a file that has
// not grown since takes one read. With tell, that read takes only what the
// system's memory holds, and tell comes before a read that may wait for the
// rest.
bool readAll(int fd, std::string& bytes, std::size_t expected, const BeforeWait* tell = nullptr) {
    std::size_t have = 0;
    std::size_t room = std::min(expected, maxReadBytes) + 1;
    // With a quarter to spare, so that a room handed on from file to file (a
    // walk) has grown for good after its first file.
    if (bytes.capacity() < room) bytes.reserve(room + room / 4);
    if (tell) {
        bytes.resize(room);
        iovec v{bytes.data(), room};
        ssize_t n;
        do n = ::preadv2(fd, &v, 1, -1, RWF_NOWAIT);
        while (n < 0 && errno == EINTR);
        if (n < 0 && !wouldWait(errno)) return false;
        have = n > 0 ? std::size_t(n) : 0;
        if (have >= expected) {
            bytes.resize(have);
            if (have < room) return true;  // all of it, as a plain read would judge
            room = 65536;
        } else {
            (*tell)();
            room -= have;
        }
    }
    for (;;) {
        bytes.resize(have + room);
        const ssize_t n = ::read(fd, bytes.data() + have, room);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        have += static_cast<std::size_t>(n);
        bytes.resize(have);
        if (have > maxReadBytes) {
            errno = 0;  // no data file, and no failure of the system's
            return false;
        }
        if (static_cast<std::size_t>(n) < room) return true;
        room = 65536;
    }
}

std::atomic<unsigned> tempCounter{0};

constexpr const char* tempSuffix = ".tmp";

// Linux allows 64 characters; longer names elsewhere are cut to as many.
constexpr std::size_t maxHostChars = 64;

// What a host part holds: what hostTag leaves of a machine's name.
bool hostChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_';
}

// This machine's name as its temporary files carry it: letters, digits and
// hyphens, anything else an underline, so that no point splits it. Read at
// each save, as a machine may be renamed while the program runs.
std::string hostTag() {
    std::string tag = hostName();
    if (tag.size() > maxHostChars) tag.resize(maxHostChars);
    for (char& c : tag)
        if (!hostChar(c)) c = '_';
    return tag.empty() ? "_" : tag;
}

// ".NAME.HOST.PID.N.tmp": the point in front keeps it out of listings, the
// name it stands for lets the next save of that file find it, and the host
// tells whether PID is a process of this machine at all (the directory may be
// shared with others).
// A name longer than tempBaseChars is cut there, so that its temporary file's
// name, with the longest host, process and counter, stays within the 255
// bytes a name may have.
constexpr std::size_t tempBaseChars = 255 - maxHostChars - 27;

std::string tempPrefix(const std::string& base) {
    return "." + base.substr(0, tempBaseChars) + ".";
}

// ".NAME.qdl-XXXXXX", the form qdl's outputs once had, which names no
// process: it goes by age alone.
bool isEarlierOutputTemp(std::string_view name, const std::string& base) {
    const std::string prefix = "." + base + ".qdl-";
    return name.size() == prefix.size() + 6 && name.substr(0, prefix.size()) == prefix &&
           std::all_of(name.begin() + long(prefix.size()), name.end(), [](char c) {
               return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
           });
}

bool allDigits(std::string_view d) {
    return !d.empty() &&
           std::all_of(d.begin(), d.end(), [](char c) { return c >= '0' && c <= '9'; });
}

struct TempName {
    std::string_view host;  // empty in the form of earlier versions, ".NAME.PID.N.tmp"
    pid_t pid = 0;
};

// Host and process of a temporary name of base; false when the name is not
// one. Split from the right, as PID and N are digits and HOST holds no point.
bool splitTempName(std::string_view name, const std::string& base, TempName& out) {
    const std::string prefix = tempPrefix(base);
    const std::string_view suffix = tempSuffix;
    if (name.size() <= prefix.size() + suffix.size() || name.substr(0, prefix.size()) != prefix ||
        name.substr(name.size() - suffix.size()) != suffix)
        return false;
    std::string_view rest = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    const std::size_t counterPoint = rest.rfind('.');
    if (counterPoint == std::string_view::npos || !allDigits(rest.substr(counterPoint + 1)))
        return false;
    rest = rest.substr(0, counterPoint);
    const std::size_t pidPoint = rest.rfind('.');
    const std::string_view pid =
        pidPoint == std::string_view::npos ? rest : rest.substr(pidPoint + 1);
    out.host = pidPoint == std::string_view::npos ? std::string_view{} : rest.substr(0, pidPoint);
    if (!allDigits(pid) || pid.size() > 9) return false;
    if (pidPoint != std::string_view::npos &&
        (out.host.empty() || !std::all_of(out.host.begin(), out.host.end(), hostChar)))
        return false;
    out.pid = static_cast<pid_t>(std::stol(std::string(pid)));
    return out.pid > 0;
}

// A save takes seconds at most; an hour-old temporary file is left over even
// if its process id has been given to another process since.
constexpr time_t staleAfterSeconds = 3600;

// Temporary files of base that a killed save left behind: those of this
// machine whose process is gone (or is this one, which saves one file at a
// time), and any long past a save. Another machine's processes cannot be seen
// from here, nor can the form without a host be told from another machine's,
// so those go by age alone, as do qdl's of the form it once had.
//
// Whether name, in dir, is one of base's and stays: false when it is not
// base's, is gone, or was removed now.
bool keepOrRemoveTemporary(const std::string& dir, const std::string& name, const std::string& base,
                           const std::string& here, time_t now) {
    TempName temp;
    if (!splitTempName(name, base, temp) && !isEarlierOutputTemp(name, base)) return false;
    const std::string path = joinPath(dir, name);
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return false;
    if (!S_ISREG(st.st_mode)) return false;
    const bool ownerGone = temp.pid > 0 && temp.host == here &&
                           (temp.pid == ::getpid() || (::kill(temp.pid, 0) != 0 && errno == ESRCH));
    if (!ownerGone && now - st.st_mtime <= staleAfterSeconds) return true;
    ::unlink(path.c_str());
    return false;
}

// Whether a name may be some file's temporary, of either form: the test
// that decides which names a directory's watch keeps.
bool mayBeTemporary(std::string_view name) {
    if (name.size() < 6 || name[0] != '.') return false;
    if (name.ends_with(tempSuffix)) return true;
    const std::size_t q = name.size() - 11;  // ".qdl-" and six characters
    return name.size() > 12 && name.substr(q, 5) == ".qdl-";
}

// Reading a large directory at every save costs more than the save itself,
// so each directory saved into is listed once, and is then watched
// (inotify) for names that may be temporary files, which the next saves of
// their file look at by name alone. The kernel tells of every name made on
// this machine, in any clock tick; a name made by another machine sharing
// the directory is not told (over NFS), and such a name goes by its age
// alone: the directory is listed again when the last listing is older than
// rescanAfterSeconds, so that it goes at most that long after an hour. A
// directory that cannot be watched is listed at every save, as before.
class TemporaryWatch {
public:
    void removeStale(const std::string& dir, const std::string& base, const std::string& here) {
        const time_t now = ::time(nullptr);
        const Locked locked(mutex_);
        struct stat st {};
        if (!ready() || ::stat(dir.c_str(), &st) != 0) {
            listAll(dir, base, here, now, nullptr);
            return;
        }
        drain();
        Watched* w = find(st);
        if (w == nullptr || !w->complete || now - w->listed > rescanAfterSeconds ||
            now < w->listed) {
            if (w == nullptr) w = add(dir, st);
            if (w == nullptr) {
                listAll(dir, base, here, now, nullptr);
                return;
            }
            // Watched before the listing, so that no name made meanwhile is missed.
            w->names.clear();
            w->complete = listAll(dir, base, here, now, &w->names);
            w->listed = now;
            return;
        }
        for (auto it = w->names.begin(); it != w->names.end();)
            it = keepOrRemoveTemporary(dir, *it, base, here, now) || !isOf(*it, base)
                     ? std::next(it)
                     : w->names.erase(it);
    }

private:
    static constexpr time_t rescanAfterSeconds = 600;
    static constexpr std::size_t maxNames = 4096;
    static constexpr std::size_t maxDirectories = 16;

    struct Watched {
        dev_t device = 0;
        ino_t inode = 0;
        int watch = -1;
        time_t listed = 0;
        bool complete = false;           // names holds every temporary name there
        std::vector<std::string> names;  // few: a set's code costs more than it saves
    };

    // Whether name is base's temporary in either form.
    static bool isOf(const std::string& name, const std::string& base) {
        TempName temp;
        return splitTempName(name, base, temp) || isEarlierOutputTemp(name, base);
    }

    // Lists dir, removing base's stale temporaries; the names of every file
    // that may be temporary go to *names. False when the listing failed or
    // held too many such names to keep.
    static bool listAll(const std::string& dir, const std::string& base, const std::string& here,
                        time_t now, std::vector<std::string>* names) {
        DirEntries entries(dir.c_str());
        bool failed = !entries.opened();
        while (!failed) {
            // readdir ends with errno left alone, and fails with it set.
            errno = 0;
            const char* entry = entries.next();
            if (!entry) {
                failed = errno != 0;
                break;
            }
            const std::string name = entry;
            if (!mayBeTemporary(name)) continue;
            const bool isBases = isOf(name, base);
            if (isBases && !keepOrRemoveTemporary(dir, name, base, here, now)) continue;
            if (names && names->size() < maxNames) names->push_back(name);
        }
        return !failed && names && names->size() < maxNames;
    }

    // The instance is made once a process: a child forked after it shares
    // its events with the parent, and so makes its own.
    bool ready() {
        if (fd_ >= 0 && owner_ == ::getpid()) return true;
        if (fd_ >= 0) ::close(fd_);
        dirs_.clear();
        owner_ = ::getpid();
        fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        return fd_ >= 0;
    }

    Watched* find(const struct stat& st) {
        for (Watched& w : dirs_)
            if (w.device == st.st_dev && w.inode == st.st_ino) return &w;
        return nullptr;
    }

    Watched* add(const std::string& dir, const struct stat& st) {
        const int watch =
            ::inotify_add_watch(fd_, dir.c_str(), IN_CREATE | IN_MOVED_TO | IN_ONLYDIR);
        if (watch < 0) return nullptr;
        if (dirs_.size() >= maxDirectories) {
            ::inotify_rm_watch(fd_, dirs_.front().watch);
            dirs_.erase(dirs_.begin());
        }
        // One inode, one watch: a directory made anew where a watched one was
        // may be given the watch of the gone one's number.
        std::erase_if(dirs_, [&](const Watched& w) { return w.watch == watch; });
        Watched& w = dirs_.emplace_back();
        w.device = st.st_dev;
        w.inode = st.st_ino;
        w.watch = watch;
        return &w;
    }

    // Takes in the names made since the last save.
    void drain() {
        alignas(inotify_event) char buf[16384];
        for (ssize_t n; (n = ::read(fd_, buf, sizeof buf)) > 0;) {
            for (char* p = buf; p < buf + n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(p);
                p += sizeof(inotify_event) + e->len;
                if (e->mask & IN_Q_OVERFLOW) {
                    for (Watched& w : dirs_) w.complete = false;
                    continue;
                }
                auto w = std::find_if(dirs_.begin(), dirs_.end(),
                                      [&](const Watched& d) { return d.watch == e->wd; });
                if (w == dirs_.end()) continue;
                if (e->mask & IN_IGNORED) {
                    dirs_.erase(w);  // the directory is gone
                    continue;
                }
                const std::string_view name(e->len ? e->name : "");  // padded with NULs
                if (!mayBeTemporary(name)) continue;
                if (std::find(w->names.begin(), w->names.end(), name) != w->names.end()) continue;
                if (w->names.size() >= maxNames)
                    w->complete = false;
                else
                    w->names.emplace_back(name);
            }
        }
    }

    // A plain pthread mutex: std::mutex reports a failure to lock by
    // throwing std::system_error, which brings its share of the C++ runtime
    // (some 2 KB) into the program for a lock that cannot fail.
    struct Locked {
        explicit Locked(pthread_mutex_t& m) : m_(m) { ::pthread_mutex_lock(&m_); }
        ~Locked() { ::pthread_mutex_unlock(&m_); }
        Locked(const Locked&) = delete;
        Locked& operator=(const Locked&) = delete;
        pthread_mutex_t& m_;
    };
    pthread_mutex_t mutex_ = PTHREAD_MUTEX_INITIALIZER;
    int fd_ = -1;
    pid_t owner_ = 0;
    std::vector<Watched> dirs_;
};

void removeStaleTemporaries(const std::string& dir, const std::string& base,
                            const std::string& here) {
    static TemporaryWatch watch;
    watch.removeStale(dir, base, here);
}

// Whether this process may write the file, so that a save does not replace a
// file made read-only (chmod 444), as DOS would not. An ordinary user gets the
// system's answer. Root, whom the system lets write anything, is refused a
// file that nobody may write; a file that its owner or group may write stays
// root's to save (a container's root saving a user's files). False with
// errno saying why.
bool mayReplace(const fs::path& file, const struct stat& st) {
    if (::geteuid() != 0) return ::faccessat(AT_FDCWD, file.c_str(), W_OK, AT_EACCESS) == 0;
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0) return true;
    errno = EACCES;
    return false;
}

}  // namespace

bool placeNew(const fs::path& temp, const fs::path& target) {
    if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    struct stat st {};
    if (::lstat(target.c_str(), &st) == 0) {
        errno = EEXIST;
        return false;
    }
    return ::rename(temp.c_str(), target.c_str()) == 0;
}

bool parseDosPath(std::string_view dosPath, DosName& out) {
    return splitDosPath(dosPath, out) == FileError::none;
}

namespace {

// Names of up to this many letters are looked for spelling by spelling.
constexpr int maxSpelledLetters = 4;

// Whether another spelling of the name at the end of path (exact, which is
// not there) exists, tried one by one in the order of their bytes, capitals
// first: the first found is the one a listing would choose, and goes to
// path. Yes or no, or nothing where the name has too many letters or a look
// failed otherwise than by finding nothing, and a listing must answer.
std::optional<bool> otherSpelling(std::string& path, std::string_view name) {
    if (name.find('/') != std::string_view::npos) return std::nullopt;
    std::size_t letters[maxSpelledLetters];
    int count = 0;
    const std::size_t start = path.size() - name.size();
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char u = asciiUpper(name[i]);
        if (u < 'A' || u > 'Z') continue;
        if (count == maxSpelledLetters) return std::nullopt;
        letters[count++] = start + i;
    }
    for (unsigned lower = 0; lower < (1u << count); ++lower) {
        for (int j = 0; j < count; ++j) {
            const char u = asciiUpper(path[letters[j]]);
            path[letters[j]] = lower >> (count - 1 - j) & 1 ? char(u - 'A' + 'a') : u;
        }
        if (std::string_view(path).substr(start) == name) continue;
        struct stat st {};
        if (::lstat(path.c_str(), &st) == 0) return true;
        if (errno != ENOENT) return std::nullopt;
    }
    return false;
}

}  // namespace

fs::path findEntry(const fs::path& dir, std::string_view name) {
    fs::path exact = joinPath(dir.native(), name);
    struct stat st {};
    if (::lstat(exact.c_str(), &st) == 0) return exact;
    // A short name's few spellings are looked at by name: the end of every
    // walk comes here, and a large directory takes far longer to read.
    if (errno == ENOENT) {
        std::string spelled = exact.native();
        if (const auto found = otherSpelling(spelled, name))
            return *found ? fs::path(std::move(spelled)) : fs::path{};
    }
    // Read with readdir rather than a directory_iterator, which makes a path
    // of every entry.
    DIR* const d = ::opendir(dir.c_str());
    if (d == nullptr) return {};
    std::string best;
    while (const dirent* e = ::readdir(d)) {
        const std::string_view entry = e->d_name;
        // Of several spellings, always the same one.
        if (entry != "." && entry != ".." && sameIgnoringCase(entry, name) &&
            (best.empty() || entry < best))
            best = entry;
    }
    ::closedir(d);
    return best.empty() ? fs::path{} : fs::path(joinPath(dir.native(), best));
}

namespace {

// Whether a link may be followed: this user's, root's (whom every user
// trusts already) or the data directory's owner's, whose directory it is.
// Anyone else's could lead one's saves and printouts onto one's own files.
bool mayFollow(const struct stat& link, uid_t dataDirOwner) {
    return link.st_uid == ::geteuid() || link.st_uid == 0 || link.st_uid == dataDirOwner;
}

// As many links as the kernel follows in one path.
constexpr int maxLinks = 40;

// A path as followPermittedLinks judged it: base, the data directory as given
// (or "/" once a link's target was absolute; empty for the current
// directory), and rest, the names below it, none of them a link when looked
// at ("..", though, is kept as it came, to be taken as the kernel takes it).
struct JudgedPath {
    std::string base;
    std::string rest;
};

// The names of path between its slashes, the root and empty names left out.
std::vector<std::string_view> namesOf(std::string_view path) {
    std::vector<std::string_view> names;
    for (std::size_t at = 0; at < path.size();) {
        std::size_t end = path.find('/', at);
        if (end == std::string_view::npos) end = path.size();
        if (end > at) names.push_back(path.substr(at, end - at));
        at = end + 1;
    }
    return names;
}

// Whether path's names start with those of dir, both from the root or both
// not; the number of dir's names goes to *count.
bool startsWith(std::string_view path, std::string_view dir, std::size_t& count) {
    if (path.starts_with('/') != dir.starts_with('/')) return false;
    const std::vector<std::string_view> names = namesOf(path), dirNames = namesOf(dir);
    if (dirNames.size() > names.size()) return false;
    count = dirNames.size();
    return std::equal(dirNames.begin(), dirNames.end(), names.begin());
}

// The names of path after its first skip, the first one last, ready to be
// taken from the back.
void pushNames(std::string_view path, std::vector<std::string>& pending, std::size_t skip = 0) {
    const std::vector<std::string_view> names = namesOf(path);
    for (std::size_t i = names.size(); i > skip; --i) pending.emplace_back(names[i - 1]);
}

bool judgeLinks(const fs::path& file, const fs::path& dataDirPath, JudgedPath& out) {
    const std::string& path = file.native();
    const std::string& dataDir = dataDirPath.native();
    std::vector<std::string> pending;
    std::string anchor = dataDir;
    if (std::size_t below = 0; dataDir.empty()) {
        anchor = directoryOf(path);
        out.base = parentOf(path);
        pending.emplace_back(fileNameOf(path));
    } else if (startsWith(path, dataDir, below)) {
        out.base = dataDir;
        pushNames(path, pending, below);
    } else {
        out.base = path.starts_with('/') ? "/" : "";
        pushNames(path, pending);
    }
    struct stat dir {};
    // A data directory that cannot be looked at trusts no owner of its own.
    const uid_t owner = ::stat(anchor.c_str(), &dir) == 0 ? dir.st_uid : ::geteuid();
    out.rest.clear();
    int links = 0;
    while (!pending.empty()) {
        const std::string name = std::move(pending.back());
        pending.pop_back();
        if (name.empty() || name == ".") continue;
        // Owner and target are read from the link itself, so that a link
        // swapped in between cannot pass the check of another.
        const std::string at = joinPath(joinPath(out.base, out.rest), name);
        const int fd = ::open(at.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
        struct stat st {};
        if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISLNK(st.st_mode)) {
            // No link: a name, or nothing there yet (and then nothing below
            // it either), or what opens it will fail too.
            if (fd >= 0) ::close(fd);
            out.rest = joinPath(out.rest, name);
            continue;
        }
        char target[4096];
        const ssize_t n = ++links <= maxLinks && mayFollow(st, owner)
                              ? ::readlinkat(fd, "", target, sizeof target)
                              : ssize_t{-1};
        ::close(fd);
        if (n <= 0 || static_cast<std::size_t>(n) >= sizeof target) return false;
        const std::string_view next(target, static_cast<std::size_t>(n));
        if (next.starts_with('/')) {
            out.base = "/";
            out.rest.clear();
        }
        pushNames(next, pending);
    }
    return true;
}

}  // namespace

fs::path followPermittedLinks(const fs::path& path, const fs::path& dataDir) {
    JudgedPath judged;
    if (!judgeLinks(path, dataDir, judged)) return {};
    return joinPath(judged.base, judged.rest);
}

int openThroughPermittedLinks(const fs::path& path, const fs::path& dataDir, int flags,
                              mode_t mode) {
    JudgedPath judged;
    if (!judgeLinks(path, dataDir, judged) || judged.rest.empty()) return -1;
    int dir =
        ::open(judged.base.empty() ? "." : judged.base.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    for (const std::string_view name : namesOf(parentOf(judged.rest))) {
        if (dir < 0) return -1;
        const int next =
            ::openat(dir, std::string(name).c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        ::close(dir);
        dir = next;
    }
    if (dir < 0) return -1;
    const int fd = ::openat(dir, std::string(fileNameOf(judged.rest)).c_str(),
                            flags | O_NOFOLLOW | O_CLOEXEC, mode);
    const int error = errno;
    ::close(dir);
    errno = error;
    return fd;
}

void syncDirectoryOf(const fs::path& file) {
    // A directory that cannot be synced (some file systems do not support it)
    // does not undo what was written.
    const int dirFd =
        ::open(directoryOf(file.native()).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        (void)::fsync(dirFd);
        ::close(dirFd);
    }
}

namespace {

thread_local std::string failureReasonHere;

// The nine letters of a mode as ls shows them, set-id and sticky bits
// included: "rw-r--r--", "rwxrws---".
std::string modeLetters(mode_t mode) {
    std::string letters = "---------";
    const auto put = [&](std::size_t at, mode_t bit, char c) {
        if (mode & bit) letters[at] = c;
    };
    put(0, S_IRUSR, 'r');
    put(1, S_IWUSR, 'w');
    put(2, S_IXUSR, 'x');
    put(3, S_IRGRP, 'r');
    put(4, S_IWGRP, 'w');
    put(5, S_IXGRP, 'x');
    put(6, S_IROTH, 'r');
    put(7, S_IWOTH, 'w');
    put(8, S_IXOTH, 'x');
    if (mode & S_ISUID) letters[2] = (mode & S_IXUSR) ? 's' : 'S';
    if (mode & S_ISGID) letters[5] = (mode & S_IXGRP) ? 's' : 'S';
    if (mode & S_ISVTX) letters[8] = (mode & S_IXOTH) ? 't' : 'T';
    return letters;
}

// The user's login name, or the number where the system has none for it.
std::string ownerName(uid_t uid) {
    struct passwd entry {};
    struct passwd* found = nullptr;
    char buf[4096];
    if (::getpwuid_r(uid, &entry, buf, sizeof buf, &found) == 0 && found && found->pw_name)
        return found->pw_name;
    return std::to_string(uid);
}

}  // namespace

std::string lastFailureReason() {
    return failureReasonHere;
}

void clearFailureReason() {
    failureReasonHere.clear();
}

std::string failureReason(int error, const fs::path& path) {
    if (error != EACCES && error != EPERM) return std::strerror(error);
    std::string whole = path.native();
    struct stat st {};
    if (::stat(whole.c_str(), &st) != 0) {
        whole = directoryOf(whole);
        if (::stat(whole.c_str(), &st) != 0) return std::strerror(error);
    }
    // The last name of the whole path, "/" for the root itself; nothing where
    // the current directory cannot be told.
    if (!whole.empty() && whole.front() != '/') {
        char* const here = ::getcwd(nullptr, 0);
        whole = here ? (std::string(here) + "/").append(whole) : "";
        std::free(here);
    }
    whole = lexicallyNormal(whole);
    while (whole.size() > 1 && whole.back() == '/') whole.pop_back();
    const std::string name = whole.size() > 1 ? whole.substr(whole.rfind('/') + 1) : whole;
    return "Permission denied: " + name + " is " + ownerName(st.st_uid) + "'s, " +
           modeLetters(st.st_mode);
}

void noteFailure(int error, const fs::path& path) {
    failureReasonHere = failureReason(error, path);
}

void shareNewFile(int fd, const fs::path& file) {
    struct stat dir {};
    if (::stat(directoryOf(file.native()).c_str(), &dir) != 0 || !(dir.st_mode & S_IWGRP)) return;
    struct stat st {};
    if (::fstat(fd, &st) != 0) return;
    // The system gives the directory's group already on most file systems;
    // where it did not (or was not asked to), the owner or root may.
    if ((dir.st_mode & S_ISGID) && st.st_gid != dir.st_gid &&
        ::fchown(fd, static_cast<uid_t>(-1), dir.st_gid) == 0)
        st.st_gid = dir.st_gid;
    // Another group than the directory's would be more than the office.
    if (st.st_gid != dir.st_gid) return;
    (void)::fchmod(fd, (st.st_mode & 07777) | S_IRGRP | S_IWGRP);
}

FileError writeFileAtomic(const fs::path& target, std::string_view bytes, IfExists ifExists,
                          const fs::path& dataDir) {
    AtomicFile file;
    if (const FileError e = file.open(target, ifExists, dataDir); e != FileError::none) return e;
    file.write(bytes);  // a failure is commit's to tell
    return file.commit();
}

// The steps of an atomic save, in the order AtomicFile takes them.
namespace {

// The file a save of requested writes: where its links lead. A link is saved
// through onto its target, and stays a link; a link that leads nowhere (or
// round in a loop), or that may not be followed, is not saved over. Links in
// the directory part are judged too: a drive, or a directory a link leads
// through, may be another user's link. Empty where the save may not go on.
fs::path saveTarget(const fs::path& requested, const fs::path& dataDir) {
    fs::path target = followPermittedLinks(requested, dataDir);
    if (target.empty()) return {};
    struct stat link {};
    if (::lstat(requested.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        struct stat end {};
        if (::lstat(target.c_str(), &end) != 0) {
            noteFailure(errno, target);
            return {};
        }
    }
    return target;
}

// none where target may be written: nothing is there, or a regular file that
// ifExists allows and this process may replace; else exists or writeFailed,
// the reason noted.
FileError checkReplace(const fs::path& target, IfExists ifExists) {
    struct stat old {};
    if (ifExists == IfExists::keep && ::lstat(target.c_str(), &old) == 0) return FileError::exists;
    const bool hasOld = ::stat(target.c_str(), &old) == 0;
    if (!hasOld && errno != ENOENT) {
        noteFailure(errno, target);
        return FileError::writeFailed;
    }
    if (hasOld && !S_ISREG(old.st_mode)) {
        if (S_ISDIR(old.st_mode)) noteFailure(EISDIR, target);
        return FileError::writeFailed;
    }
    if (hasOld && !mayReplace(target, old)) {
        noteFailure(errno, target);
        return FileError::writeFailed;
    }
    return FileError::none;
}

// A new temporary file beside target, its name in temp, after the stale
// ones a killed save of target left are gone; -1 with the reason noted, temp
// then empty.
int makeTemporary(const fs::path& target, fs::path& temp) {
    const std::string dir = directoryOf(target.native());
    const std::string base(fileNameOf(target.native()));
    const std::string host = hostTag();
    removeStaleTemporaries(dir, base, host);
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = joinPath(dir, tempPrefix(base) + host + "." + std::to_string(::getpid()) + "." +
                                 std::to_string(tempCounter++) + tempSuffix);
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        noteFailure(errno, temp);
        temp.clear();
    }
    return fd;
}

// Gives the temporary file the owner, group and mode of the file it
// replaces as that is now (the writing may have taken a while), or gives a
// new file to the office.
void takeOwnerAndMode(int fd, const fs::path& target, IfExists ifExists) {
    struct stat old {};
    if (ifExists == IfExists::keep || ::stat(target.c_str(), &old) != 0 || !S_ISREG(old.st_mode)) {
        shareNewFile(fd, target);
        return;
    }
    // The owner and group stay where the process may keep them (an ordinary
    // user can keep at most a group of its own); the mode after that, as a
    // change of owner clears set-id bits. Some file systems (FAT) refuse
    // both; the content matters more.
    if (::fchown(fd, old.st_uid, old.st_gid) != 0 &&
        ::fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0) {
        // Neither: the file keeps this process's owner and group.
    }
    (void)::fchmod(fd, old.st_mode & 07777);
}

// Gives the complete temporary file target's name: over the old file, or,
// with IfExists::keep, only where none has appeared meanwhile (errno EEXIST).
bool putInPlace(const fs::path& temp, const fs::path& target, IfExists ifExists) {
    return ifExists == IfExists::replace ? ::rename(temp.c_str(), target.c_str()) == 0
                                         : placeNew(temp, target);
}

}  // namespace

FileError AtomicFile::open(const fs::path& requested, IfExists ifExists, const fs::path& dataDir) {
    abandon();
    clearFailureReason();
    writeError_ = 0;
    ifExists_ = ifExists;
    target_ = saveTarget(requested, dataDir);
    if (target_.empty()) return FileError::writeFailed;
    if (const FileError e = checkReplace(target_, ifExists); e != FileError::none) return e;
    fd_ = makeTemporary(target_, temp_);
    return fd_ < 0 ? FileError::writeFailed : FileError::none;
}

bool AtomicFile::write(std::string_view bytes) {
    if (fd_ < 0 || writeError_ != 0) return false;
    if (writeAll(fd_, bytes)) return true;
    writeError_ = errno != 0 ? errno : EIO;
    noteFailure(writeError_, temp_);
    return false;
}

// The reason is the failed call's, before the clean-up's calls change errno.
FileError AtomicFile::fail(const fs::path& concerned) {
    noteFailure(errno, concerned);
    abandon();
    return FileError::writeFailed;
}

FileError AtomicFile::commit() {
    if (fd_ < 0) return FileError::writeFailed;
    if (writeError_ != 0) {
        noteFailure(writeError_, temp_);
        abandon();
        return FileError::writeFailed;
    }
    takeOwnerAndMode(fd_, target_, ifExists_);
    if (::fsync(fd_) != 0) return fail(temp_);
    const int closed = ::close(fd_);
    fd_ = -1;
    if (closed != 0) return fail(temp_);
    if (!putInPlace(temp_, target_, ifExists_)) {
        if (errno == EEXIST) {
            abandon();
            return FileError::exists;
        }
        // A directory that refuses names itself; a sticky one refuses
        // another user's file (EPERM), which is then named.
        return fail(errno == EACCES ? fs::path(directoryOf(target_.native())) : target_);
    }
    temp_.clear();
    // The new content is complete and synced; now its name.
    syncDirectoryOf(target_);
    return FileError::none;
}

void AtomicFile::abandon() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temp_.empty()) ::unlink(temp_.c_str());
    temp_.clear();
}

Drives::Drives(fs::path dataDir) : dataDir_(std::move(dataDir)) {
    // No data directory is no drive C: (not the current directory).
    const int fd =
        dataDir_.empty() ? -1 : ::open(dataDir_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    dataDirFd_ = std::shared_ptr<const int>(new int(fd), [](const int* held) {
        if (*held >= 0) ::close(*held);
        delete held;
    });
}

namespace {

// The directory of a drive letter A..D, empty when the drive is not ready. The
// data directory is the user's choice; a drive in it that is a link, and each
// link its target leads through, is followed only as followPermittedLinks
// allows from the data directory, or another user's link would lead saves and
// removals into one's own directories.
fs::path driveDirectory(const fs::path& dataDir, char drive) {
    if (drive == 'C') return isDirectoryAt(dataDir) ? dataDir : fs::path{};
    fs::path dir = findEntry(dataDir, std::string(1, drive));
    if (dir.empty()) return {};
    const fs::path end = followPermittedLinks(dir, dataDir);
    if (end.empty() || !isDirectoryAt(end)) return {};
    return dir;
}

}  // namespace

namespace {

bool readsWaitForTests = false;

// Opens name (relative to dir) only if every part of its path is in the
// system's memory; -1 with errno EAGAIN when the disk would have to be asked.
int openCached(int dir, const char* name, int flags) {
    open_how how{};
    how.flags = std::uint64_t(flags);
    how.resolve = RESOLVE_CACHED;
    return int(::syscall(SYS_openat2, dir, name, &how, sizeof how));
}

// Reads the regular file name, opened relative to dir (AT_FDCWD or a
// directory's descriptor); file is its path, for the failure's words.
// *notice is the BeforeWait not yet called, and null once it has been. The
// bytes go into room's memory; a failed read leaves it, emptied, in the
// result's bytes.
FileRead readFileAt(int dir, const char* name, const fs::path& file, const BeforeWait*& notice,
                    std::string room) {
    // Non-blocking, so that a FIFO of that name cannot hang the program.
    constexpr int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK;
    const auto tell = [&] {
        (*notice)();
        notice = nullptr;
    };
    if (notice && readsWaitForTests) tell();
    int fd = notice ? openCached(dir, name, flags) : -1;
    if (fd < 0 && notice && wouldWait(errno)) tell();
    if (fd < 0) fd = ::openat(dir, name, flags);
    FileRead result;
    result.bytes = std::move(room);
    if (fd < 0) {
        const int error = errno;
        result.bytes.clear();
        if (error == ENOENT) {
            result.error = FileError::notFound;  // silent: simply not there
        } else {
            noteFailure(error, file);
            result.error = FileError::readFailed;
        }
        return result;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        noteFailure(errno, file);
        result.error = FileError::readFailed;
    } else if (!S_ISREG(st.st_mode)) {
        result.error = FileError::notFound;
    } else if (!readAll(fd, result.bytes, st.st_size > 0 ? static_cast<std::size_t>(st.st_size) : 0,
                        notice)) {
        if (errno != 0) noteFailure(errno, file);
        result.error = FileError::readFailed;
    }
    ::close(fd);
    if (result.error != FileError::none)
        result.bytes.clear();
    else
        result.id = {st.st_dev, st.st_ino};
    return result;
}

}  // namespace

FileRead Drives::read(std::string_view dosPath, fs::path* where, const BeforeWait& beforeWait,
                      std::string room) const {
    clearFailureReason();
    DosName dos;
    if (const FileError e = splitDosPath(dosPath, dos); e != FileError::none) return {e, {}, {}};
    const BeforeWait* notice = beforeWait ? &beforeWait : nullptr;
    // The name in upper case is nearly always the name on disk, so it is
    // opened without a look first (a walk opens a thousand files); on C:
    // through the directory held open, with no look at the directory
    // either. Another spelling is looked for only when that finds nothing.
    if (dos.drive == 'C' && dataDirFd_ && *dataDirFd_ >= 0) {
        fs::path file = joinPath(dataDir_.native(), dos.name);
        FileRead result = readFileAt(*dataDirFd_, dos.name.c_str(), file, notice, std::move(room));
        if (result.error != FileError::notFound) {
            if (where) *where = std::move(file);
            return result;
        }
        room = std::move(result.bytes);
    }
    const fs::path dir = driveDirectory(dataDir_, dos.drive);
    if (dir.empty()) return {FileError::driveNotReady, {}, {}};
    fs::path file = joinPath(dir.native(), dos.name);
    FileRead result = readFileAt(AT_FDCWD, file.c_str(), file, notice, std::move(room));
    if (result.error == FileError::notFound) {
        const fs::path found = findEntry(dir, dos.name);
        if (!found.empty() && found.native() != file.native()) {
            file = found;
            result = readFileAt(AT_FDCWD, file.c_str(), file, notice, std::move(result.bytes));
        }
    }
    if (where) *where = file;
    return result;
}

void assumeReadsWaitForTests(bool wait) {
    readsWaitForTests = wait;
}

FileRead readRegularFile(const fs::path& file, const BeforeWait& beforeWait, std::string room) {
    clearFailureReason();
    const BeforeWait* notice = beforeWait ? &beforeWait : nullptr;
    return readFileAt(AT_FDCWD, file.c_str(), file, notice, std::move(room));
}

FileError Drives::locate(std::string_view dosPath, fs::path& file) const {
    DosName dos;
    if (const FileError e = splitDosPath(dosPath, dos); e != FileError::none) return e;
    const fs::path dir = driveDirectory(dataDir_, dos.drive);
    if (dir.empty()) return FileError::driveNotReady;
    const fs::path existing = findEntry(dir, dos.name);
    file = existing.empty() ? fs::path(joinPath(dir.native(), dos.name)) : existing;
    return FileError::none;
}

FileError Drives::writeAtomic(std::string_view dosPath, std::string_view bytes) const {
    clearFailureReason();
    fs::path file;
    if (const FileError e = locate(dosPath, file); e != FileError::none) return e;
    return writeFileAtomic(file, bytes, IfExists::replace, dataDir_);
}

FileError Drives::writeNew(std::string_view dosPath, std::string_view bytes,
                           fs::path* written) const {
    clearFailureReason();
    DosName dos;
    if (const FileError e = splitDosPath(dosPath, dos); e != FileError::none) return e;
    const fs::path dir = driveDirectory(dataDir_, dos.drive);
    if (dir.empty()) return FileError::driveNotReady;
    if (!findEntry(dir, dos.name).empty()) return FileError::exists;
    const fs::path file = joinPath(dir.native(), dos.name);
    const FileError error = writeFileAtomic(file, bytes, IfExists::keep, dataDir_);
    if (error == FileError::none && written) *written = file;
    return error;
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

    DirEntries entries(dir);
    if (!entries.opened()) {
        listing.error = FileError::driveNotReady;
        return listing;
    }
    while (const char* next = entries.next()) {
        const std::string_view name = next;
        std::string_view base, ext;
        if (name.front() == '.' || !splitShortName(name, base, ext)) continue;
        if (!matchesWildcard(ext, extension)) continue;
        // Through a link, to what it names.
        struct stat st {};
        if (::stat(joinPath(dir.native(), name).c_str(), &st) != 0) continue;
        if (!S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode)) continue;
        listing.entries.push_back({asciiUpper(base), asciiUpper(ext), S_ISDIR(st.st_mode)});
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

std::string asciiUpper(std::string_view name) {
    std::string out(name);
    for (char& c : out) c = asciiUpper(c);
    return out;
}

bool hasProtectedEnding(std::string_view name) {
    if (name.size() < 4) return false;
    const std::string ending = asciiUpper(name.substr(name.size() - 4));
    return ending == ".COM" || ending == ".BAS" || ending == ".EXE" || ending == ".DAT";
}

FileError Drives::remove(std::string_view dosPath) const {
    clearFailureReason();
    DosName dos;
    if (const FileError e = splitDosPath(dosPath, dos); e != FileError::none) return e;
    if (hasProtectedEnding(dos.name)) return FileError::invalidName;
    const fs::path dir = driveDirectory(dataDir_, dos.drive);
    if (dir.empty()) return FileError::driveNotReady;
    const fs::path file = findEntry(dir, dos.name);
    if (file.empty()) return FileError::notFound;
    struct stat st {};
    if (::lstat(file.c_str(), &st) != 0) {
        if (errno == ENOENT) return FileError::notFound;
        noteFailure(errno, file);
        return FileError::notFound;
    }
    if (S_ISDIR(st.st_mode)) return FileError::notFound;
    if (::unlink(file.c_str()) != 0) {
        if (errno == ENOENT) return FileError::notFound;
        // The directory refuses a removal; a sticky one refuses another
        // user's file (EPERM), which is then named.
        noteFailure(errno, errno == EACCES ? dir : file);
        return FileError::writeFailed;
    }
    return FileError::none;
}

}  // namespace quendal
