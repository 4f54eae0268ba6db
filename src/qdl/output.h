#pragma once
// Output to a named file that appears whole or not at all, through the file
// layer's AtomicFile, as the program's saves are written: a temporary file
// beside it, synced, and renamed over it at the end, keeping the mode and
// owner of the file it replaces. A device or FIFO (-o /dev/stdout) is written
// straight, as it cannot be replaced.
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <streambuf>
#include <string>

#include "store/drives.h"

namespace quendal::qdl {

class AtomicOutput {
public:
    AtomicOutput() = default;
    AtomicOutput(const AtomicOutput&) = delete;
    AtomicOutput& operator=(const AtomicOutput&) = delete;
    // A temporary file not committed is removed.
    ~AtomicOutput();

    // Makes the temporary file beside target. False, with the reason in
    // problem ("No such file or directory"), when it cannot be made; with
    // IfExists::keep, an existing target is refused there and problem says
    // "exists".
    bool open(const std::filesystem::path& target, std::string& problem,
              IfExists ifExists = IfExists::replace);

    // A buffered stream to the temporary file.
    std::ostream& stream() { return *stream_; }
    // The temporary file by name, for a writer that opens it itself
    // (SQLite); empty for a device written straight.
    const std::filesystem::path& temporaryPath() const { return file_.temporaryPath(); }

    // Flushes, syncs and renames the temporary file over the target; where
    // open was given IfExists::keep, a target that appeared meanwhile is left
    // and problem says "exists". False with the reason in problem when anything
    // fails; the target is then as it was.
    bool commit(std::string& problem);

private:
    AtomicFile file_;
    int device_ = -1;  // a device or FIFO written straight
    std::filesystem::path target_;
    std::unique_ptr<std::streambuf> buffer_;
    std::unique_ptr<std::ostream> stream_;
};

// Where a subcommand writes: standard output (no path, or "-"), or the file
// that -o names, written whole. A failure is told on err in one form for
// every subcommand: "qdl: PATH: cannot be written: REASON", "qdl: standard
// output: write failed".
class CommandOutput {
public:
    explicit CommandOutput(std::ostream& standardOutput) : out_(standardOutput) {}

    // Makes the file where a path is given; false, told, when it cannot be.
    bool open(const std::optional<std::string>& path, std::ostream& err);
    std::ostream& stream() { return path_ ? file_.stream() : out_; }
    bool toFile() const { return path_.has_value(); }
    // Puts the file in place, or flushes standard output; false, told, when
    // that fails. Without it the file is never put in place.
    bool finish(std::ostream& err);

private:
    std::ostream& out_;
    std::optional<std::string> path_;
    AtomicOutput file_;
};

}  // namespace quendal::qdl
