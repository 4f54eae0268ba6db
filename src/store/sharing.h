#pragma once
// Several copies of the program working in one data directory, on one machine
// or on several sharing a file server. The file server's own lock manager
// does the work: POSIX advisory locks, taken as open-file-description locks on
// a hidden lock file beside each file, which the kernel drops when the copy
// holding them ends, however it ends.
//
// The lock file of DIR/8801.MMM is DIR/.8801.MMM.lock (the name upper-cased,
// as look-ups ignore case). It is never removed: removing a lock file that
// another copy has open would let two copies lock two different files.
//   byte 0       the save lock: exclusive for a save's check and rename
//   byte 1       held shared by every copy that has the file in memory
//   64 + 128 k   slot k (k < 64): one holder's "USER<TAB>HOST<TAB>SINCE\n",
//                SINCE in seconds since 1970, held exclusively by that holder
//   8256         256 bytes: the last writer, written whole by each save under
//                the save lock: "USER<TAB>HOST<TAB>AT<TAB>SIZE<TAB>HASH<TAB>
//                CHECK\n", NULs after it; SIZE and HASH (FNV-1a, 16 hex
//                digits) of the bytes saved, CHECK the hash of the text before
//                it, so that a torn record reads as none
// No lock is ever waited for without a limit, and no question about locks
// depends on others' locks being the program's: any program that can read a
// lock file can lock any of its bytes.
#include <chrono>
#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "store/drives.h"
#include "store/record_store.h"

namespace quendal {

// The lock file that stands for file, which need not exist.
std::filesystem::path lockFileFor(const std::filesystem::path& file);

// The name under which a baseline remembers file: its directory and its name
// upper-cased, so that 8801.mmm and 8801.MMM are one file.
std::string diskIdentity(const std::filesystem::path& file);

// What a baseline keeps after a load or a save of file.
void noteOnDisk(DiskBaseline& baseline, const std::filesystem::path& file, std::string bytes);

struct Holder {
    std::string user;  // may be empty: a holder that could not leave its name
    std::string host;
    std::time_t since = 0;
    int others = 0;  // how many more copies hold the file, each under its own name
};

// "HH:MM" of a holder's time, in local time; empty when it is unknown.
std::string sinceClock(std::time_t since);
// The same where the time lies on the local day of `now`; on another day the
// day comes first, "2 Jan 13:08" (English month names, whatever the locale).
std::string sinceDayAndClock(std::time_t since, std::time_t now);

// Another copy that holds file, the one holding it longest, with the count of
// the others that hold it too; nothing when no one does or locks cannot be
// asked about (no lock file, a server without locks). A copy's own hold counts too: let go of it
// before asking. Ends after a bounded number of questions whatever locks others place; another
// program's lock that looks like a hold is a holder without a name.
std::optional<Holder> findHolder(const std::filesystem::path& file);

// This copy's hold on the one file it has in memory.
class FileHold {
public:
    FileHold() = default;
    FileHold(const FileHold&) = delete;
    FileHold& operator=(const FileHold&) = delete;
    ~FileHold() { release(); }

    // Holds file from `since` on, letting go of any file held before; a file
    // held already keeps the time it was first held. False, and nothing held,
    // where no lock can be had (a read-only directory, a server without
    // locks): the copy then works on without telling others.
    bool take(const std::filesystem::path& file, std::time_t since);
    void release();
    bool holds() const { return fd_ >= 0; }
    // Whether the file held is file, however the two paths are spelt.
    bool holdsFile(const std::filesystem::path& file) const;
    // The lock file of the file held; meaningful while holds().
    const std::filesystem::path& lockFile() const { return lockFile_; }

private:
    int fd_ = -1;
    std::filesystem::path lockFile_;
};

// Who saved a file last, as every save records in its lock file under the
// save lock (the program's and qdl import's). Nothing where the file's last
// writer left no record: another program wrote it since, or none ever did.
struct LastWriter {
    std::string user;
    std::string host;
    std::time_t at = 0;
};
std::optional<LastWriter> lastWriter(const std::filesystem::path& file);

// Whether the lock file of file can serve; asks without making anything and
// without waiting. usable: a plain lock file this copy may write, or none yet
// where this copy may make one. unavailable: no lock can be had (a read-only
// directory, a server without locks), and the copy works on as one alone.
// notALockFile: something else stands in its place (a FIFO, a directory, a
// link, a file of a second name, another's file this copy may not write where
// it may write the directory), which turns off the notice and the save lock
// for that file.
enum class LockFileState { usable, unavailable, notALockFile };
LockFileState lockFileState(const std::filesystem::path& file);

// Called between two tries at the save lock while another copy holds it:
// waits a little (hearing keys, for instance) and gives false to stop waiting.
using LockPause = std::function<bool()>;
// The pause of a program without a screen: a sleep of a moment (75 ms, less
// where the limit is nearer), false once `limit` has passed since its first
// call. Each pause made keeps its own clock.
LockPause timedPause(std::chrono::milliseconds limit);
// How long a save waits for another copy's save of the same file.
inline constexpr std::chrono::milliseconds saveLockLimit{10000};

// An exclusive hold of a file's save lock for as long as it lives. While
// another copy holds it, it tries again after each pause until the pause
// gives false (stopped: the caller writes nothing). Where no lock can be had
// it holds nothing and the caller goes on, as a copy alone would.
class SaveLock {
public:
    explicit SaveLock(const std::filesystem::path& file,
                      const LockPause& pause = timedPause(saveLockLimit));
    SaveLock(const SaveLock&) = delete;
    SaveLock& operator=(const SaveLock&) = delete;
    ~SaveLock();

    bool stopped() const { return stopped_; }
    // Records this copy as the file's last writer (lastWriter), once the file
    // is written; nothing where no lock is held. The first form reads the
    // file back; the second is told the bytes written (to whichever spelling
    // of the name).
    void noteWritten();
    void noteWritten(std::string_view written);

private:
    std::filesystem::path file_;
    int fd_ = -1;
    bool stopped_ = false;
};

// What a save does with a file that another copy has changed since this one
// read or last wrote it: keeps it, writing nothing (changedOnDisk), or
// overwrites it, as the user chose after being told.
enum class IfChanged { keep, overwrite };

// Replaces file with bytes as writeFileAtomic does, under the save lock: the
// check and the rename are one step for every copy that shares the
// directory. With IfChanged::keep, a file that is baseline's and no longer
// holds baseline's bytes is left as it is (changedOnDisk); a file removed
// meanwhile is written again. A wait for the lock that pause stopped writes
// nothing (lockNotHad). After a save, baseline is what was written and this
// copy the file's last writer. Links on the way to file are judged from
// dataDir, as writeFileAtomic judges them.
FileError replaceChecked(const std::filesystem::path& file, std::string_view bytes,
                         DiskBaseline& baseline, IfChanged ifChanged,
                         const LockPause& pause = timedPause(saveLockLimit),
                         const std::filesystem::path& dataDir = {});

// For the tests: every lock call fails with this errno (ENOLCK, as a file
// server without a lock manager answers), or 0 for the real calls again.
void failLocksForTests(int error);

}  // namespace quendal
