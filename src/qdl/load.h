#pragma once
// A data file read from a path of the outside world, with what went wrong in
// words fit for "qdl: FILE: message".
#include <cstdint>
#include <filesystem>
#include <functional>
#include <istream>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "store/data_file.h"
#include "store/record_store.h"

namespace quendal::qdl {

struct FileLoad {
    LoadError error = LoadError::none;
    LoadFault fault;
    std::string bytes;    // the file as read
    std::string problem;  // empty when the file was read whole
    FileId id;            // of the file read, loaded or not; unknown for "-" or none read
};

// The whole of a regular file: "not found", "is a directory", "cannot be read".
FileRead readInputFile(const std::filesystem::path& file, std::string& problem);

// Reads the file into the store as the program loads one.
FileLoad loadDataFileAt(const std::filesystem::path& file, RecordStore& store);

// An operand of export, check or sql: a path, or "-" for one file read from
// `in`, refused ("more than 16 MiB, larger than any data file") past
// maxStandardInput bytes.
inline constexpr std::size_t maxStandardInput = 16u << 20;
FileRead readOperand(const std::string& operand, std::istream& in, std::string& problem);
FileLoad loadOperand(const std::string& operand, std::istream& in, RecordStore& store);

// The operands a subcommand has taken, so that each file is taken once however
// it is named: the same name again, or another name of a file already read
// (./8801.MMM after 8801.MMM, a link to it, judged by the file opened), is
// passed over and said so on err, once for each name: "qdl: 8801.MMM: given
// more than once; read once", "qdl: ./8801.MMM: the same file as 8801.MMM;
// read once". "-" is known by its name alone.
//
// Operands known beforehand are taken by their place among them (newNameAt,
// newFileAt), with no copy of their names: some 30 bytes an operand, in a
// few flat arrays, whatever their number. Names met one at a time (newName,
// newFile) are copied, end to end in one string. Names given one way are
// told apart from those given the other; files are one set for both.
class OperandsOnce {
public:
    static constexpr std::size_t none = std::size_t(-1);

    // beforeNotice, when given, runs before each notice (output that must
    // come out first).
    explicit OperandsOnce(std::ostream& err, std::function<void()> beforeNotice = {})
        : err_(err), beforeNotice_(std::move(beforeNotice)) {}
    // Over operands that stay as they are, where they are, until this goes.
    OperandsOnce(std::ostream& err, std::span<const std::string> operands,
                 std::function<void()> beforeNotice = {});

    // False when operand was given before: nothing is to be read for it.
    bool newName(const std::string& operand);
    // False when the file read for operand (whose name was new) is one read
    // before under another name: what was read is to be left out.
    bool newFile(const std::string& operand, const FileId& id);

    // The same for operands[at] of those given to the constructor (at below
    // their number).
    bool newNameAt(std::size_t at);
    bool newFileAt(std::size_t at, const FileId& id);

    // The first of those operands that has the name, the one newNameAt lets
    // through; none when no operand has it.
    std::size_t firstNamed(std::string_view name) const;

private:
    // An entry is a name: the operand at it, or past them the name met
    // one at a time, as nameEnds_ keeps it.
    using Entry = std::uint32_t;
    std::string_view nameOf(Entry entry) const;
    // The name's entry, added when new.
    Entry entryNamed(std::string_view name, bool& added);
    // The entry that read the file before, or none (the file then noted as
    // read by entry).
    std::size_t readBefore(Entry entry, const FileId& id);
    // Says what (of the name shown) unless the entry's name was told before.
    void tellOnce(Entry entry, std::string_view shown, const std::string& what);

    std::ostream& err_;
    std::function<void()> beforeNotice_;
    std::span<const std::string> operands_;
    std::vector<std::uint32_t> byName_;  // operands_ by name, stably: a name's first first
    std::vector<bool> repeated_;         // per operand: an earlier one has its name
    std::string names_;                  // the names met one at a time, end to end
    std::vector<std::uint32_t> nameEnds_;
    std::vector<Entry> nameSlots_;  // open-addressed by the name's hash: entry + 1, 0 free
    std::vector<bool> told_;        // per entry: its name's notice was said
    std::vector<FileId> files_;     // per entry: the file it read first, where new
    std::vector<Entry> fileSlots_;  // open-addressed by the file's hash: entry + 1, 0 free
    std::size_t fileCount_ = 0;
};

// The operands' files loaded one at a time into one store, each handed to
// use(operand, store), as the SQL tables take them: a file that does not
// load is told on err ("qdl: FILE: problem") and left out, allLoaded then
// false; a file given again, by its name or another, is read once, and said
// so (OperandsOnce). Stops, false, when use does.
bool loadEachOperandOnce(const std::vector<std::string>& operands, std::istream& in,
                         std::ostream& err, bool& allLoaded,
                         const std::function<bool(const std::string&, const RecordStore&)>& use);

// Why the bytes did not load, and where: "line 3: record 2, item 7: not a
// number", "the header announces 5 records, the file holds 3".
std::string faultText(const LoadFault& fault, std::string_view bytes);

// The line, from 1, on which the byte at offset stands (CR LF, LF or CR end one).
std::size_t lineAt(std::string_view bytes, std::size_t offset);

// The header's record count as a number of records: "5", "120.5".
std::string countText(double announced);

}  // namespace quendal::qdl
