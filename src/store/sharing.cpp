#include "store/sharing.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <thread>
#include <vector>

#include "store/host_name.h"
#include "store/plain_paths.h"

namespace quendal {

namespace fs = std::filesystem;

namespace {

constexpr off_t saveByte = 0;
constexpr off_t holdByte = 1;
constexpr off_t slotsStart = 64;
constexpr off_t slotSize = 128;
constexpr int slotCount = 64;
constexpr off_t slotsEnd = slotsStart + slotCount * slotSize;
constexpr off_t lastWriterAt = slotsEnd;
constexpr std::size_t lastWriterSize = 256;

int failLocksWith = 0;

std::string upperName(const fs::path& file) {
    return asciiUpper(fileNameOf(file.native()));
}

// One lock call, never waiting: a wait is the caller's, with its own limit.
// EINTR does not make the call fail.
bool setLock(int fd, short type, off_t start, off_t length) {
    if (failLocksWith != 0) {
        errno = failLocksWith;
        return false;
    }
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = start;
    lock.l_len = length;
    for (;;) {
        if (::fcntl(fd, F_OFD_SETLK, &lock) == 0) return true;
        if (errno != EINTR) return false;
    }
}

// The first lock of another open file that a lock of `type` over the range
// would meet; nothing when there is none or the question cannot be asked.
std::optional<struct flock> conflictingLock(int fd, short type, off_t start, off_t length) {
    if (failLocksWith != 0) return std::nullopt;
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = start;
    lock.l_len = length;
    if (::fcntl(fd, F_OFD_GETLK, &lock) != 0 || lock.l_type == F_UNLCK) return std::nullopt;
    return lock;
}

// Whoever may write the data file (through its own mode, or by replacing it
// through the directory's) may read and write its lock file, whatever the
// umask of the copy that made it.
void shareWithWriters(int fd, const fs::path& file) {
    struct stat dir {
    }, data{};
    if (::stat(directoryOf(file.native()).c_str(), &dir) != 0) return;
    const bool hasData = ::stat(file.c_str(), &data) == 0;
    const auto writable = [&](mode_t bit) {
        return (dir.st_mode & bit) != 0 || (hasData && (data.st_mode & bit) != 0);
    };
    mode_t mode = S_IRUSR | S_IWUSR;
    if (writable(S_IWGRP)) mode |= S_IRGRP | S_IWGRP;
    if (writable(S_IWOTH)) mode |= S_IROTH | S_IWOTH;
    const gid_t group = hasData && (data.st_mode & S_IWGRP) ? data.st_gid : dir.st_gid;
    if (::fchown(fd, static_cast<uid_t>(-1), group) != 0) {
        // Not a member of that group: the lock file keeps this process's.
    }
    (void)::fchmod(fd, mode);
}

// A lock file is a plain file of one name. Through a second name (a hard
// link) the records would be written into whatever file that is.
bool isLockFile(const struct stat& st) {
    return S_ISREG(st.st_mode) && st.st_nlink == 1;
}

bool isLockFile(int fd) {
    struct stat st {};
    return ::fstat(fd, &st) == 0 && isLockFile(st);
}

// Whether opening a lock file makes it where there is none: a look at who
// holds a file does not, a hold or a save does.
enum class MissingLockFile { stays, isMade };

// The lock file of file, opened for reading and writing where this copy may
// (made where missing as `missing` says), else for reading; -1 where neither
// can be had. Never a link or anything but a plain file, which could block or
// act on being opened.
int openLockFile(const fs::path& file, MissingLockFile missing) {
    const fs::path lock = lockFileFor(file);
    constexpr int flags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
    for (int attempt = 0; attempt < 3; ++attempt) {
        struct stat st {};
        if (::lstat(lock.c_str(), &st) == 0 && !isLockFile(st)) return -1;
        int fd = ::open(lock.c_str(), O_RDWR | flags);
        if (fd < 0 && errno == ENOENT && missing == MissingLockFile::isMade) {
            fd = ::open(lock.c_str(), O_RDWR | O_CREAT | O_EXCL | flags, 0666);
            if (fd < 0 && errno == EEXIST) continue;  // made by another copy just now
            if (fd >= 0) shareWithWriters(fd, file);
        }
        if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM))
            fd = ::open(lock.c_str(), O_RDONLY | flags);
        if (fd >= 0 && !isLockFile(fd)) {
            ::close(fd);
            return -1;
        }
        return fd;
    }
    return -1;
}

std::string loginName() {
    if (const struct passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_name) return pw->pw_name;
    return std::to_string(::geteuid());
}

// Tabs and line ends would break the record; a name never holds them.
std::string recordField(std::string text) {
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 32) c = '?';
    return text;
}

std::string holderRecord(std::time_t since) {
    std::string record = recordField(loginName()) + '\t' + recordField(hostName()) + '\t' +
                         std::to_string(static_cast<long long>(since)) + '\n';
    if (record.size() > static_cast<std::size_t>(slotSize)) record.resize(slotSize - 1);
    record.resize(slotSize, '\0');
    return record;
}

Holder parseRecord(std::string_view slot) {
    Holder holder;
    slot = slot.substr(0, slot.find('\0'));
    const std::size_t tab1 = slot.find('\t');
    const std::size_t tab2 = tab1 == std::string_view::npos ? tab1 : slot.find('\t', tab1 + 1);
    if (tab2 == std::string_view::npos) return holder;
    holder.user = slot.substr(0, tab1);
    holder.host = slot.substr(tab1 + 1, tab2 - tab1 - 1);
    const std::string_view since = slot.substr(tab2 + 1);
    long long value = 0;
    std::from_chars(since.data(), since.data() + since.size(), value);
    holder.since = static_cast<std::time_t>(value);
    return holder;
}

// FNV-1a: enough to tell one version of a small file from another.
std::uint64_t hashOf(std::string_view bytes) {
    std::uint64_t h = 14695981039346656037ull;
    for (const char c : bytes) {
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ull;
    }
    return h;
}

std::string hex(std::uint64_t value) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

// The bytes of the plain file at path (through a link), or nothing; never
// waits on a FIFO put in its place.
std::optional<std::string> fileBytes(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    std::optional<std::string> bytes;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        bytes.emplace();
        std::array<char, 65536> buf;
        for (;;) {
            const ssize_t got = ::read(fd, buf.data(), buf.size());
            if (got > 0) {
                bytes->append(buf.data(), static_cast<std::size_t>(got));
            } else if (got == 0) {
                break;
            } else if (errno != EINTR) {
                bytes.reset();
                break;
            }
        }
    }
    ::close(fd);
    return bytes;
}

// The last writer's record: "USER<TAB>HOST<TAB>AT<TAB>SIZE<TAB>HASH<TAB>CHECK\n"
// padded with NULs, AT in seconds since 1970, SIZE and HASH those of the
// bytes written, CHECK the hash of all before it, so that a record torn by a
// failed write, or one left by an older record's tail, is no record.
std::string writerRecord(std::string_view written, std::time_t at) {
    const auto field = [](std::string text) {
        text = recordField(std::move(text));
        if (text.size() > 64) text.resize(64);
        return text;
    };
    std::string text = field(loginName()) + '\t' + field(hostName()) + '\t' +
                       std::to_string(static_cast<long long>(at)) + '\t' +
                       std::to_string(written.size()) + '\t' + hex(hashOf(written));
    text += '\t' + hex(hashOf(text)) + '\n';
    text.resize(lastWriterSize, '\0');
    return text;
}

struct WriterRecord {
    LastWriter writer;
    std::string size, hash;
};

std::optional<WriterRecord> parseWriterRecord(std::string_view record) {
    record = record.substr(0, record.find('\0'));
    if (record.empty() || record.back() != '\n') return std::nullopt;
    record.remove_suffix(1);
    const std::size_t lastTab = record.rfind('\t');
    if (lastTab == std::string_view::npos ||
        record.substr(lastTab + 1) != hex(hashOf(record.substr(0, lastTab))))
        return std::nullopt;
    std::vector<std::string_view> fields;
    for (std::size_t from = 0;;) {
        const std::size_t tab = record.find('\t', from);
        fields.push_back(record.substr(from, tab - from));
        if (tab == std::string_view::npos) break;
        from = tab + 1;
    }
    if (fields.size() != 6) return std::nullopt;
    WriterRecord r;
    r.writer.user = fields[0];
    r.writer.host = fields[1];
    long long at = 0;
    std::from_chars(fields[2].data(), fields[2].data() + fields[2].size(), at);
    r.writer.at = static_cast<std::time_t>(at);
    r.size = fields[3];
    r.hash = fields[4];
    return r;
}

// Whether this copy may make and replace files in file's directory.
bool mayWriteDirectoryOf(const fs::path& file) {
    return ::faccessat(AT_FDCWD, directoryOf(file.native()).c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

// Whether the lock manager answers for fd's file at all.
bool locksWork(int fd) {
    if (failLocksWith != 0) return false;
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = saveByte;
    lock.l_len = 1;
    return ::fcntl(fd, F_OFD_GETLK, &lock) == 0;
}

}  // namespace

void failLocksForTests(int error) {
    failLocksWith = error;
}

fs::path lockFileFor(const fs::path& file) {
    return joinPath(directoryOf(file.native()), "." + upperName(file) + ".lock");
}

std::string diskIdentity(const fs::path& file) {
    // The name upper-cased where it stands, then the whole made normal: the
    // same as the directory's normal form and the name joined, without the
    // three paths that cost a walk more than its file's name.
    if (file.empty()) return ".";
    std::string whole = file.native();
    whole.replace(whole.rfind('/') + 1, std::string::npos, upperName(file));
    return lexicallyNormal(whole);
}

void noteOnDisk(DiskBaseline& baseline, const fs::path& file, std::string bytes) {
    baseline.file = diskIdentity(file);
    baseline.bytes = std::move(bytes);
}

std::string sinceClock(std::time_t since) {
    struct tm t {};
    if (since <= 0 || !::localtime_r(&since, &t)) return {};
    char text[8];
    std::snprintf(text, sizeof text, "%02d:%02d", t.tm_hour % 100, t.tm_min % 100);
    return text;
}

std::string sinceDayAndClock(std::time_t since, std::time_t now) {
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::string clock = sinceClock(since);
    struct tm then {
    }, today{};
    if (clock.empty() || !::localtime_r(&since, &then) || !::localtime_r(&now, &today))
        return clock;
    if (then.tm_year == today.tm_year && then.tm_yday == today.tm_yday) return clock;
    return std::to_string(then.tm_mday) + " " + months[then.tm_mon % 12] + " " + clock;
}

std::optional<Holder> findHolder(const fs::path& file) {
    const int fd = openLockFile(file, MissingLockFile::stays);
    if (fd < 0) return std::nullopt;
    std::optional<Holder> found;
    int named = 0;
    // A copy's hold is a shared lock of the hold byte. An exclusive lock there
    // is no copy's, and keeps every copy from holding the file; a shared one
    // that is another program's cannot be told from a hold without a name.
    const auto hold = conflictingLock(fd, F_WRLCK, holdByte, 1);
    if (hold && hold->l_type == F_RDLCK) {
        found = Holder{};
        std::string slots(slotCount * slotSize, '\0');
        const ssize_t got = ::pread(fd, slots.data(), slots.size(), slotsStart);
        slots.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
        // Each question names an exclusive lock from `from` on (shared ones,
        // which no holder takes on its slot, do not answer it), and the next
        // starts at least a slot further: however others lock the file, the
        // search ends within slotCount questions.
        for (off_t from = slotsStart; from < slotsEnd;) {
            const auto lock = conflictingLock(fd, F_RDLCK, from, slotsEnd - from);
            if (!lock) break;
            const off_t k = (std::max(lock->l_start, from) - slotsStart) / slotSize;
            const off_t slot = slotsStart + k * slotSize;
            if (lock->l_start != slot || lock->l_len != slotSize) {
                // Not a holder's slot, and no holder's slot lies under it,
                // as two exclusive locks never overlap: on past its end.
                const off_t end = lock->l_len == 0 || lock->l_len > slotsEnd - lock->l_start
                                      ? slotsEnd
                                      : lock->l_start + lock->l_len;
                from = std::max(slot + slotSize, slotsStart + (end - slotsStart + slotSize - 1) /
                                                                  slotSize * slotSize);
                continue;
            }
            const std::size_t at = static_cast<std::size_t>(k * slotSize);
            if (at < slots.size()) {
                Holder h = parseRecord(std::string_view(slots).substr(at, slotSize));
                if (!h.user.empty()) ++named;
                if (!h.user.empty() && (found->user.empty() || h.since < found->since))
                    found = std::move(h);
            }
            from = slot + slotSize;
        }
    }
    ::close(fd);
    if (found && named > 1) found->others = named - 1;
    return found;
}

bool FileHold::take(const fs::path& file, std::time_t since) {
    if (holdsFile(file)) return true;
    release();
    const int fd = openLockFile(file, MissingLockFile::isMade);
    if (fd < 0) return false;
    // A slot for this copy's name first, so whoever sees the hold finds it.
    for (int k = 0; k < slotCount; ++k) {
        const off_t start = slotsStart + k * slotSize;
        if (setLock(fd, F_WRLCK, start, slotSize)) {
            const std::string record = holderRecord(since);
            if (::pwrite(fd, record.data(), record.size(), start) < 0) {
                // The hold still stands, without a name to show.
            }
            break;
        }
        if (errno != EAGAIN && errno != EACCES) break;  // no slot can be had
    }
    if (!setLock(fd, F_RDLCK, holdByte, 1)) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    lockFile_ = lockFileFor(file);
    return true;
}

bool FileHold::holdsFile(const fs::path& file) const {
    return fd_ >= 0 &&
           lexicallyNormal(lockFileFor(file).native()) == lexicallyNormal(lockFile_.native());
}

void FileHold::release() {
    if (fd_ < 0) return;
    ::close(fd_);  // drops every lock this copy took on the file
    fd_ = -1;
}

LockPause timedPause(std::chrono::milliseconds limit) {
    using Clock = std::chrono::steady_clock;
    return [limit, first = std::optional<Clock::time_point>()]() mutable {
        const Clock::time_point now = Clock::now();
        if (!first) first = now;
        const auto left =
            limit - std::chrono::duration_cast<std::chrono::milliseconds>(now - *first);
        if (left <= std::chrono::milliseconds::zero()) return false;
        std::this_thread::sleep_for(std::min(left, std::chrono::milliseconds(75)));
        return true;
    };
}

std::optional<LastWriter> lastWriter(const fs::path& file) {
    const int fd =
        ::open(lockFileFor(file).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    std::string record(lastWriterSize, '\0');
    const ssize_t got =
        isLockFile(fd) ? ::pread(fd, record.data(), record.size(), lastWriterAt) : -1;
    ::close(fd);
    if (got != static_cast<ssize_t>(record.size())) return std::nullopt;
    const std::optional<WriterRecord> r = parseWriterRecord(record);
    if (!r) return std::nullopt;
    // The file as that writer left it, or another program wrote it since.
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0 || std::to_string(st.st_size) != r->size)
        return std::nullopt;
    const std::optional<std::string> bytes = fileBytes(file);
    if (!bytes || std::to_string(bytes->size()) != r->size || hex(hashOf(*bytes)) != r->hash)
        return std::nullopt;
    return r->writer;
}

LockFileState lockFileState(const fs::path& file) {
    if (failLocksWith != 0) return LockFileState::unavailable;
    const fs::path lock = lockFileFor(file);
    struct stat st {};
    if (::lstat(lock.c_str(), &st) != 0) {
        // Missing: made when first needed, where it can be.
        return errno == ENOENT && mayWriteDirectoryOf(file) ? LockFileState::usable
                                                            : LockFileState::unavailable;
    }
    if (!isLockFile(st)) return LockFileState::notALockFile;
    const int fd = ::open(lock.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) {
        if (errno == ELOOP) return LockFileState::notALockFile;  // a link put there just now
        // Another's file where this copy may make its own: not what this
        // copy would have made, and in the way of the one it would.
        if (errno == EACCES || errno == EPERM)
            return mayWriteDirectoryOf(file) ? LockFileState::notALockFile
                                             : LockFileState::unavailable;
        return LockFileState::unavailable;
    }
    LockFileState state = LockFileState::usable;
    if (!isLockFile(fd))
        state = LockFileState::notALockFile;
    else if (!locksWork(fd))
        state = LockFileState::unavailable;
    ::close(fd);
    return state;
}

SaveLock::SaveLock(const fs::path& file, const LockPause& pause) : file_(file) {
    const int fd = openLockFile(file, MissingLockFile::isMade);
    if (fd < 0) return;
    // The pause may throw (the screen's, at a hang-up): the lock file is
    // closed on every way out but the one that keeps it.
    try {
        for (;;) {
            if (setLock(fd, F_WRLCK, saveByte, 1)) {
                fd_ = fd;
                return;
            }
            if (errno != EAGAIN && errno != EACCES) break;  // no lock can be had
            if (!pause()) {
                stopped_ = true;
                break;
            }
        }
    } catch (...) {
        ::close(fd);
        throw;
    }
    ::close(fd);
}

void SaveLock::noteWritten() {
    if (fd_ < 0) return;
    if (const std::optional<std::string> bytes = fileBytes(file_)) noteWritten(*bytes);
}

void SaveLock::noteWritten(std::string_view bytes) {
    if (fd_ < 0) return;
    // One write of the whole record, which a reader checks as a whole.
    const std::string record = writerRecord(bytes, std::time(nullptr));
    if (::pwrite(fd_, record.data(), record.size(), lastWriterAt) < 0) {
        // The save stands; it is only not told as this copy's.
    }
}

SaveLock::~SaveLock() {
    if (fd_ >= 0) ::close(fd_);
}

FileError replaceChecked(const fs::path& file, std::string_view bytes, DiskBaseline& baseline,
                         IfChanged ifChanged, const LockPause& pause, const fs::path& dataDir) {
    SaveLock lock(file, pause);
    if (lock.stopped()) return FileError::lockNotHad;
    if (ifChanged == IfChanged::keep && baseline.file == diskIdentity(file)) {
        const FileRead now = readRegularFile(file);
        if (now.error == FileError::none && now.bytes != baseline.bytes)
            return FileError::changedOnDisk;
    }
    const FileError error = writeFileAtomic(file, bytes, IfExists::replace, dataDir);
    if (error == FileError::none) {
        noteOnDisk(baseline, file, std::string(bytes));
        lock.noteWritten(bytes);
    }
    return error;
}

}  // namespace quendal
