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
#include <ctime>
#include <filesystem>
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
};

// "HH:MM" of a holder's time, in local time; empty when it is unknown.
std::string sinceClock(std::time_t since);

// Another copy that holds file, the one holding it longest; nothing when no
// one does or locks cannot be asked about (no lock file, a server without
// locks). A copy's own hold counts too: let go of it before asking.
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

private:
    int fd_ = -1;
    std::filesystem::path lockFile_;
};

// Replaces file with bytes as writeFileAtomic does, under the save lock: the
// check and the rename are one step for every copy that shares the
// directory. Unless overwrite is set, a file that is baseline's and no longer
// holds baseline's bytes is left as it is (changedOnDisk); a file removed
// meanwhile is written again. After a save, baseline is what was written.
FileError replaceChecked(const std::filesystem::path& file, std::string_view bytes,
                         DiskBaseline& baseline, bool overwrite);

// An exclusive hold of a file's save lock for as long as it lives; it waits
// for another copy's save of the file to end. Where no lock can be had it
// holds nothing and the caller goes on, as a copy alone would.
class SaveLock {
public:
    explicit SaveLock(const std::filesystem::path& file);
    SaveLock(const SaveLock&) = delete;
    SaveLock& operator=(const SaveLock&) = delete;
    ~SaveLock();

private:
    int fd_ = -1;
};

// For the tests: every lock call fails with this errno (ENOLCK, as a file
// server without a lock manager answers), or 0 for the real calls again.
void failLocksForTests(int error);

}  // namespace quendal
