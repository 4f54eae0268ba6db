#include "store/sharing.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cstdio>

namespace quendal {

namespace fs = std::filesystem;

namespace {

constexpr off_t saveByte = 0;
constexpr off_t holdByte = 1;
constexpr off_t slotsStart = 64;
constexpr off_t slotSize = 128;
constexpr int slotCount = 64;

int failLocksWith = 0;

std::string upperName(const fs::path& file) {
    return asciiUpper(file.filename().string());
}

fs::path directoryOf(const fs::path& file) {
    return file.has_parent_path() ? file.parent_path() : fs::path(".");
}

// One lock call, waiting when asked; EINTR (a signal that the loop will see
// afterwards) does not end a wait of a moment.
bool setLock(int fd, short type, off_t start, off_t length, bool wait) {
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
        if (::fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &lock) == 0) return true;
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
    if (::stat(directoryOf(file).c_str(), &dir) != 0) return;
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

bool isRegular(int fd) {
    struct stat st {};
    return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

// The lock file of file, opened for reading and writing where this copy may
// (made where missing and `create`), else for reading; -1 where neither can
// be had. Never a link or anything but a plain file, which could block.
int openLockFile(const fs::path& file, bool create) {
    const fs::path lock = lockFileFor(file);
    constexpr int flags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
    for (int attempt = 0; attempt < 3; ++attempt) {
        int fd = ::open(lock.c_str(), O_RDWR | flags);
        if (fd < 0 && errno == ENOENT && create) {
            fd = ::open(lock.c_str(), O_RDWR | O_CREAT | O_EXCL | flags, 0666);
            if (fd < 0 && errno == EEXIST) continue;  // made by another copy just now
            if (fd >= 0) shareWithWriters(fd, file);
        }
        if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM))
            fd = ::open(lock.c_str(), O_RDONLY | flags);
        if (fd >= 0 && !isRegular(fd)) {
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

std::string hostName() {
    std::array<char, 256> buf{};
    if (::gethostname(buf.data(), buf.size() - 1) != 0) return {};
    return buf.data();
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

}  // namespace

void failLocksForTests(int error) {
    failLocksWith = error;
}

fs::path lockFileFor(const fs::path& file) {
    return directoryOf(file) / ("." + upperName(file) + ".lock");
}

std::string diskIdentity(const fs::path& file) {
    return (directoryOf(file) / upperName(file)).lexically_normal().string();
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

std::optional<Holder> findHolder(const fs::path& file) {
    const int fd = openLockFile(file, false);
    if (fd < 0) return std::nullopt;
    std::optional<Holder> found;
    if (conflictingLock(fd, F_WRLCK, holdByte, 1)) {
        std::string slots(slotCount * slotSize, '\0');
        const ssize_t got = ::pread(fd, slots.data(), slots.size(), slotsStart);
        slots.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
        // Each question names the first held slot from `from` on.
        constexpr off_t slotsEnd = slotsStart + slotCount * slotSize;
        for (off_t from = slotsStart; from < slotsEnd;) {
            const auto lock = conflictingLock(fd, F_WRLCK, from, slotsEnd - from);
            if (!lock) break;
            const off_t k = (std::max(lock->l_start, slotsStart) - slotsStart) / slotSize;
            const std::size_t at = static_cast<std::size_t>(k * slotSize);
            if (at < slots.size()) {
                Holder h = parseRecord(std::string_view(slots).substr(at, slotSize));
                if (!h.user.empty() && (!found || found->user.empty() || h.since < found->since))
                    found = std::move(h);
            }
            from = slotsStart + (k + 1) * slotSize;
        }
        if (!found) found = Holder{};
    }
    ::close(fd);
    return found;
}

bool FileHold::take(const fs::path& file, std::time_t since) {
    if (fd_ >= 0 && lockFileFor(file) == lockFile_) return true;
    release();
    const int fd = openLockFile(file, true);
    if (fd < 0) return false;
    // A slot for this copy's name first, so whoever sees the hold finds it.
    for (int k = 0; k < slotCount; ++k) {
        const off_t start = slotsStart + k * slotSize;
        if (setLock(fd, F_WRLCK, start, slotSize, false)) {
            const std::string record = holderRecord(since);
            if (::pwrite(fd, record.data(), record.size(), start) < 0) {
                // The hold still stands, without a name to show.
            }
            break;
        }
        if (errno != EAGAIN && errno != EACCES) break;  // no slot can be had
    }
    if (!setLock(fd, F_RDLCK, holdByte, 1, false)) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    lockFile_ = lockFileFor(file);
    return true;
}

void FileHold::release() {
    if (fd_ < 0) return;
    ::close(fd_);  // drops every lock this copy took on the file
    fd_ = -1;
}

LockPause timedPause(std::chrono::milliseconds) {
    return [] { return true; };  // placeholder: waits without limit below
}

std::optional<LastWriter> lastWriter(const fs::path&) {
    return std::nullopt;
}

LockFileState lockFileState(const fs::path&) {
    return LockFileState::usable;
}

SaveLock::SaveLock(const fs::path& file, const LockPause&)
    : file_(file), fd_(openLockFile(file, true)) {
    if (fd_ >= 0 && !setLock(fd_, F_WRLCK, saveByte, 1, true)) {
        ::close(fd_);
        fd_ = -1;
    }
}

void SaveLock::noteWritten() {}

SaveLock::~SaveLock() {
    if (fd_ >= 0) ::close(fd_);
}

FileError replaceChecked(const fs::path& file, std::string_view bytes, DiskBaseline& baseline,
                         bool overwrite, const LockPause& pause, const fs::path& dataDir) {
    SaveLock lock(file, pause);
    if (lock.stopped()) return FileError::lockNotHad;
    if (!overwrite && baseline.file == diskIdentity(file)) {
        const FileRead now = readRegularFile(file);
        if (now.error == FileError::none && now.bytes != baseline.bytes)
            return FileError::changedOnDisk;
    }
    const FileError error = writeFileAtomic(file, bytes, true, dataDir);
    if (error == FileError::none) {
        noteOnDisk(baseline, file, std::string(bytes));
        lock.noteWritten();
    }
    return error;
}

}  // namespace quendal
