#pragma once
// A data file read from a path of the outside world, with what went wrong in
// words fit for "qdl: FILE: message".
#include <filesystem>
#include <functional>
#include <istream>
#include <map>
#include <ostream>
#include <string>
#include <string_view>
#include <unordered_map>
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
class OperandsOnce {
public:
    // beforeNotice, when given, runs before each notice (output that must
    // come out first).
    explicit OperandsOnce(std::ostream& err, std::function<void()> beforeNotice = {})
        : err_(err), beforeNotice_(std::move(beforeNotice)) {}
    // False when operand was given before: nothing is to be read for it.
    bool newName(const std::string& operand);
    // False when the file read for operand (whose name was new) is one read
    // before under another name: what was read is to be left out.
    bool newFile(const std::string& operand, const FileId& id);

private:
    void notice(const std::string& operand, const std::string& what);

    std::ostream& err_;
    std::function<void()> beforeNotice_;
    std::unordered_map<std::string, bool>
        told_;  // each name given, and whether its repeat was said
    std::map<std::pair<dev_t, ino_t>, std::string> files_;  // each file read, by its first name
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
