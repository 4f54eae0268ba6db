#pragma once
// Drives A: to D: as directories: C: is the data directory itself, A:, B: and
// D: its subdirectories A, B and D (missing means not ready). Names are DOS
// names, looked up without regard to ASCII case; no name reaches outside a
// drive's directory (a link put there by the user is followed, for reading and
// saving alike; for saving, and as a drive, only as followPermittedLinks
// allows, with the data directory as the directory it judges from).
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quendal {

// changedOnDisk: a save found the file no longer holding what this copy last
// read or wrote there (store/sharing.h), and wrote nothing. lockNotHad: a
// save stopped waiting for another copy's save of the file, and wrote nothing.
enum class FileError {
    none,
    invalidName,
    driveNotReady,
    notFound,
    readFailed,
    writeFailed,
    exists,
    changedOnDisk,
    lockNotHad,
};

// Why the last file operation of this thread that failed did so, in plain
// words for the user: "Permission denied: 8806B.MMM is bert's, rw-------", or
// the system's own words ("No space left on device"). Empty where the
// failure had no such reason (a name refused, a file not found).
std::string lastFailureReason();
// Forgets the reason, before an operation whose failure is to be told. The
// file layer's own entry points (and the printer's) begin with it.
void clearFailureReason();
// The words lastFailureReason gives for a system call on path that failed
// with error (an errno): for EACCES and EPERM "Permission denied: NAME is
// OWNER's, MODE" of path where it exists, else of its directory (pass the
// directory itself where that is what refused); strerror's words otherwise.
std::string failureReason(int error, const std::filesystem::path& path);
// Keeps failureReason(error, path) as this thread's last failure's reason.
void noteFailure(int error, const std::filesystem::path& path);

// Gives a file just made (fd open on it, file its name) to the office whose
// directory holds it: in a directory its group may write, the file becomes
// readable and writable by that group whatever the umask, taking the
// directory's group where the directory has the set-group-ID bit. A file
// that has not the directory's group even so gets no group bits beyond the
// umask's, nor does anyone else; a directory its group may not write changes
// nothing. Every creator of a file that stays (a save under a new name, the
// printer file, settings, qdl's outputs) calls it; an existing file keeps its
// own mode and owner instead.
void shareNewFile(int fd, const std::filesystem::path& file);

// Which file a name led to: the device and inode of the file opened, so that
// one file reached by two names (a link, "./" before it) can be told as one.
// Unknown (none read) is all zero.
struct FileId {
    dev_t device = 0;
    ino_t inode = 0;
    bool known() const { return inode != 0; }
};

struct FileRead {
    FileError error = FileError::none;
    std::string bytes;
    FileId id;  // of the file read; unknown when the read failed
};

// Called once, before the first step of a read that would wait for the disk
// (the file's name or bytes not yet in the system's memory), so that a
// notice can be on the terminal first. A read that cannot wait calls nothing.
using BeforeWait = std::function<void()>;

struct DirEntry {
    std::string name;       // up to 8 characters, upper case
    std::string extension;  // up to 3 characters, upper case
    bool isDirectory = false;
};

struct DirListing {
    FileError error = FileError::none;
    std::vector<DirEntry> entries;  // sorted by name
    std::uint64_t freeBytes = 0;
};

class Drives {
public:
    explicit Drives(std::filesystem::path dataDir);
    const std::filesystem::path& dataDir() const { return dataDir_; }

    // Where a DOS path lies on disk: the drive's directory and the entry of
    // that name (the existing one in any case, else the name upper-cased).
    FileError locate(std::string_view dosPath, std::filesystem::path& file) const;
    // "A:8806.MMM" or a bare "8806.MMM" (drive C:). Reads the whole file;
    // where it lies goes to *where, as locate would give it. The bytes go
    // into room's memory, so that a caller reading file after file (a walk)
    // can hand back the last file's string and allocate nothing; what room
    // held is gone either way.
    FileRead read(std::string_view dosPath, std::filesystem::path* where = nullptr,
                  const BeforeWait& beforeWait = {}, std::string room = {}) const;
    // Replaces or creates the file atomically: the old file stays as it was
    // unless the whole new one is on disk. An existing file keeps its name's
    // case on disk; a new one is named in upper case.
    FileError writeAtomic(std::string_view dosPath, std::string_view bytes) const;
    // The same for a file that must not exist yet (exists when it does, in
    // any case); the file's path on disk goes to *written.
    FileError writeNew(std::string_view dosPath, std::string_view bytes,
                       std::filesystem::path* written = nullptr) const;
    // Entries of a drive ("A:".."D:") whose extension matches, as the pattern
    // "*." and the extension would ("?" and "*" are wildcards; case ignored). Names that do not
    // fit 8.3 and names starting with a point are left out.
    DirListing list(std::string_view drive, std::string_view extension) const;
    // Removes the one file of that name (a symbolic link as a link). A
    // directory is not found; a protected name is an invalid one.
    FileError remove(std::string_view dosPath) const;

private:
    std::filesystem::path dataDir_;
    // The data directory, held open from the start so that a read of C:
    // opens its file by name alone; -1 where it could not be opened, and
    // then the path serves. A file not found through it is looked for by
    // path too, which finds a directory made anew at the same path.
    std::shared_ptr<const int> dataDirFd_;
};

// Splits a DOS path into drive letter ('C' for a bare name) and name, refusing
// empty names, separators, wildcards, control characters and names that are
// not 8.3. The name comes back upper-cased.
struct DosName {
    char drive = 'C';
    std::string name;
};
bool parseDosPath(std::string_view dosPath, DosName& out);

// Program and settings files, which no removal touches: names ending in
// .COM, .BAS, .EXE or .DAT, in any case.
bool hasProtectedEnding(std::string_view name);

// The entry of dir called name without regard to ASCII case, an exact match
// first, else the first spelling in byte order; empty when there is none.
std::filesystem::path findEntry(const std::filesystem::path& dir, std::string_view name);

// What an atomic write does with a file already at its target, of any kind:
// replaces it, or keeps it and writes nothing (FileError::exists).
enum class IfExists { replace, keep };

// Replaces or creates target through a temporary file in the same directory,
// renamed over it once complete and synced; the old file keeps its content on
// any failure and no temporary file stays behind. A file the process may not
// write is not replaced; a link is saved through onto its target and owner and
// group are kept where the process may. A new file is given to the office as
// shareNewFile gives it. Every link on the way is judged as
// followPermittedLinks(target, dataDir) does, and a save that meets one it
// refuses writes nothing (writeFailed): dataDir is the data directory that
// target lies below, or empty for a file of no data directory (qdl's outputs,
// the settings), which is judged from its own directory. Temporary files of
// target that a killed save left are removed. With IfExists::keep an existing
// target is never touched (exists).
FileError writeFileAtomic(const std::filesystem::path& target, std::string_view bytes,
                          IfExists ifExists = IfExists::replace,
                          const std::filesystem::path& dataDir = {});

// writeFileAtomic for a file written a piece at a time (qdl's outputs, of any
// size): open judges target and makes the temporary file beside it,
// ".NAME.HOST.PID.N.tmp", write appends to it, and commit puts it in place
// with the old file's mode and owner, or as shareNewFile gives a new one.
// writeFileAtomic is open, one write and commit. Until commit the target is
// untouched; abandon, or the end of an AtomicFile not committed, removes the
// temporary file. Each step's failure has its reason in lastFailureReason.
class AtomicFile {
public:
    AtomicFile() = default;
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;
    ~AtomicFile() { abandon(); }

    // none, or exists (IfExists::keep and a file there, of any kind), or
    // writeFailed: a target that is not a regular file, one the process may
    // not replace, a link refused as writeFileAtomic refuses one, or no
    // temporary file to be had. Temporary files of target that a killed
    // writer left are removed first.
    FileError open(const std::filesystem::path& target, IfExists ifExists = IfExists::replace,
                   const std::filesystem::path& dataDir = {});
    // Appends bytes; false once a write has failed, and commit then fails
    // with that write's reason.
    bool write(std::string_view bytes);
    // Syncs the file and gives it its name: none, exists (IfExists::keep and
    // the target appeared meanwhile), writeFailed. The temporary file is gone
    // afterwards either way.
    FileError commit();
    // Removes the temporary file; the target stays as it was.
    void abandon();

    bool isOpen() const { return fd_ >= 0; }
    // The temporary file, for a writer that fills it by name itself
    // (SQLite); empty when none is open.
    const std::filesystem::path& temporaryPath() const { return temp_; }

private:
    FileError fail(const std::filesystem::path& concerned);

    std::filesystem::path target_, temp_;
    int fd_ = -1;
    IfExists ifExists_ = IfExists::replace;
    // The first failed write's errno and file, told again at commit: reads
    // between (qdl loads files as it writes) clear the thread's reason.
    int writeError_ = 0;
};
// Renames temp to target unless target exists (errno EEXIST then), so that
// of two writers at once exactly one puts its file there. A file system that
// cannot tell has the check made just before.
bool placeNew(const std::filesystem::path& temp, const std::filesystem::path& target);
// Syncs the directory that holds file, so that a name just given stays.
void syncDirectoryOf(const std::filesystem::path& file);
// Where path leads, with every link on the way below dataDir replaced by
// where it leads (it need not exist); path itself when it holds none. Every
// name below dataDir is judged: a drive that is a link, a link in a drive,
// and each name of a link's target, itself a link perhaps, and so on for as
// many links as the kernel follows (40). A link is followed only when it is
// this user's (the effective one), root's or the data directory's owner's;
// the result is empty when one on the way is anyone else's, so that another
// user who may write the data directory (or a drive made there, or a
// directory a link leads through) cannot lead one's saves or printouts onto
// one's own files. The data directory itself and the names above it are the
// user's choice and are not judged. An empty dataDir stands for path's own
// directory; a path not below dataDir is judged from its first name.
std::filesystem::path followPermittedLinks(const std::filesystem::path& path,
                                           const std::filesystem::path& dataDir = {});
// Opens what path leads to as followPermittedLinks judges it (flags and mode
// as open takes them), without following any link that was not judged: the
// names it gave are opened one by one with O_NOFOLLOW, so that a link swapped
// in after the judgement makes the open fail rather than lead elsewhere, and
// O_CREAT never makes a file anywhere but there. -1 on any failure.
int openThroughPermittedLinks(const std::filesystem::path& path,
                              const std::filesystem::path& dataDir, int flags, mode_t mode);
// The whole of a regular file; anything else (a directory, a FIFO) is not found.
// The bytes go into room's memory, as Drives::read takes it.
FileRead readRegularFile(const std::filesystem::path& file, const BeforeWait& beforeWait = {},
                         std::string room = {});
// For tests: every read with a BeforeWait is one that would wait.
void assumeReadsWaitForTests(bool wait);

// A file name in the file layer's case: a-z to capitals, nothing else, so
// that no locale changes which names are one.
std::string asciiUpper(std::string_view name);

}  // namespace quendal
