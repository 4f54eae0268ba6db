// qdl check: data files and the settings file read strictly, every problem
// reported as "FILE: problem". Nothing is written.
#include <cmath>
#include <memory>

#include "qdl/load.h"
#include "qdl/qdl.h"
#include "qdl/settings.h"
#include "qdl/text.h"
#include "store/config_file.h"
#include "store/data_file.h"
#include "store/drives.h"
#include "store/limits.h"
#include "ui/upper_case.h"

namespace quendal::qdl {

namespace fs = std::filesystem;

namespace {

using Problems = std::vector<std::string>;

// The size in bytes is the count of characters, as the texts are CP437. A text exactly at the
// limit passes.
void checkLength(Problems& problems, const std::string& what, const std::string& text,
                 std::size_t limit) {
    if (text.size() > limit)
        problems.push_back(what + ": " + std::to_string(text.size()) +
                           " characters, more than the " + std::to_string(limit) +
                           " the program takes");
}

// A text of the settings quoted in a message: UTF-8, and no control
// character reaches the terminal raw.
std::string quotedText(std::string_view cp437) {
    return "'" + visibleText(cp437ToUtf8(cp437)) + "'";
}

// Blanks and tabs pass too, and so does an empty rest, when the file stops right after its last
// record.
bool onlyLineEnds(std::string_view rest) {
    return rest.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

// The parse stops at its first fault, so the fault also tells how much of the store may be judged:
// count, header texts and records are checked only as far as they were read.
void checkDataFile(const std::string& bytes, Problems& problems) {
    auto store = std::make_unique<RecordStore>();
    LoadFault fault;
    const LoadError error = parseDataFile(bytes, *store, &fault);
    const RecordStore& s = *store;

    // A fault inside a record means the whole header came before it. Within the header, a fault
    // past item 2 leaves the record count already read, though not all the texts.
    const bool headerRead = error == LoadError::none || fault.record > 0;
    const bool countRead = headerRead || fault.item > 2;
    if (countRead) {
        // At most one message comes out, the first that fits: -1.5 is reported as negative, 1.5 as
        // not whole.
        const double n = fault.announced;
        if (n > maxRecords)
            problems.push_back("the header announces " + countText(n) + " records, more than the " +
                               std::to_string(maxRecords) + " a data file holds");
        else if (n < 0)
            problems.push_back("the header announces a negative record count, " + countText(n));
        else if (n != std::floor(n))
            problems.push_back("the header announces " + countText(n) +
                               " records, not a whole number");
    }
    // What follows the last record is looked at only after a parse without fault, when fault.end
    // is where the records stop. The min keeps substr from throwing if that offset lies past the
    // end.
    if (error != LoadError::none) {
        problems.push_back(faultText(fault, bytes));
    } else if (!onlyLineEnds(std::string_view(bytes).substr(std::min(fault.end, bytes.size())))) {
        problems.push_back("line " + std::to_string(lineAt(bytes, fault.end)) + ": more than the " +
                           std::to_string(s.recordCount) +
                           " records the header announces; the program ignores the rest");
    }

    if (headerRead) {
        for (int f = 0; f < fieldNameCount; ++f)
            checkLength(problems, "field name " + std::to_string(f + 1),
                        s.fieldNames[std::size_t(f)], maxTextLength);
        checkLength(problems, "title", s.dataTitle, maxTitleLength);
        checkLength(problems, "date line", s.dateLine, maxTitleLength);
    }
    // Records before the faulty one were read whole: a fault in record 5 leaves 1 to 4 to check. A
    // fault with record 0, in the header, gives -1 and the loop does not run.
    const int whole = error == LoadError::none ? s.recordCount : fault.record - 1;
    for (int i = 1; i <= whole; ++i)
        for (int f = 0; f < textFields; ++f)
            checkLength(problems,
                        "record " + std::to_string(i) + ", field " + std::to_string(f + 1),
                        s.record(i).text[std::size_t(f)], maxTextLength);
}

// Items count from 1; a lower one would index before colors. Up to 8, odd is foreground and even
// is background: item 4 is "frame background". From 11 on, each department has a name, then an
// extension: item 14 gives (14 - 11) / 2 + 1 = 2 and an odd remainder, so "department 2
// extension".
std::string configItemName(int item) {
    static const char* const colors[] = {"normal",    "normal",    "frame",  "frame",
                                         "highlight", "highlight", "accent", "accent"};
    if (item <= 8)
        return std::string(colors[item - 1]) + (item % 2 ? " foreground" : " background");
    if (item == 9) return "first flag file";
    if (item == 10) return "default drive";
    if (item > 10 + 2 * departmentCount) return "end";
    const int department = (item - 11) / 2 + 1;
    return "department " + std::to_string(department) + ((item - 11) % 2 ? " extension" : " name");
}

// The bytes must be the content of the same file: readConfig goes by the path and gives offsets,
// which are turned into line numbers by looking in bytes.
void checkSettings(const fs::path& file, const std::string& bytes, Problems& problems) {
    auto config = std::make_unique<Config>();
    std::vector<ConfigFault> faults;
    const ConfigError error = readConfig(file, *config, &faults);
    for (const ConfigFault& f : faults)
        problems.push_back("line " + std::to_string(lineAt(bytes, f.offset)) + ": item " +
                           std::to_string(f.item) + " (" + configItemName(f.item) +
                           "): " + f.problem);
    // The faults listed so far stay reported, but the values are not judged, as the config may be
    // filled only in part.
    if (error != ConfigError::none) {
        problems.push_back(error == ConfigError::inputPastEnd
                               ? "the file ends before the 50 items of the settings"
                               : describe(error));
        return;
    }
    const Config& c = *config;
    if (!flagFileNumber(c.flagStartFile))
        problems.push_back("the first flag file " + quotedText(c.flagStartFile) +
                           " is not a flag file number such as 1001");
    // A lower-case letter passes as well. Testing the size first keeps drive[0] from being read as
    // a letter when the text is empty.
    const std::string drive = upperCase(c.defaultDrive);
    if (drive.size() != 1 || drive[0] < 'A' || drive[0] > 'D')
        problems.push_back("the default drive " + quotedText(c.defaultDrive) +
                           " is not one of A to D");
    for (int d = 0; d < departmentCount; ++d) {
        const Department& dep = c.departments[std::size_t(d)];
        const std::string which = "department " + std::to_string(d + 1);
        checkLength(problems, which + " name", dep.name, departmentNameWidth);
        // An extension still at the placeholder is no problem, so it skips the file-name test.
        if (dep.extension != placeholderExtension && !usableExtension(dep.extension))
            problems.push_back(which + ": the extension " + quotedText(dep.extension) +
                               " cannot stand in a file name");
    }
}

// Neither directory nor case matters, but configFileName must itself be in upper case to match.
bool isSettingsFile(const fs::path& file) {
    return upperCase(file.filename().string()) == configFileName;
}

}  // namespace

// Problems go to out and unreadable files to err; either makes the status 1, and the remaining
// operands are still checked.
int runCheck(const Options& o, std::istream& in, std::ostream& out, std::ostream& err) {
    if (o.operands.empty()) {
        err << "qdl: check: no file given\n";
        return usageStatus;
    }
    int status = 0;
    // A notice comes after the problems of the files before it.
    OperandsOnce once(err, o.operands, [&] { out.flush(); });
    for (std::size_t at = 0; at < o.operands.size(); ++at) {
        const std::string& file = o.operands[at];
        if (!once.newNameAt(at)) continue;
        const std::string shown = visibleText(file);
        std::string unreadable;
        const FileRead read = readOperand(file, in, unreadable);
        // The same file under another name shows only in read.id, known once it is read, so this
        // second test follows the one by name.
        if (!once.newFileAt(at, read.id)) continue;
        if (read.error != FileError::none) {
            err << "qdl: " << shown << ": " << unreadable << "\n";
            status = 1;
            continue;
        }
        Problems problems;
        DosName dos;
        // Only the last part of the path is judged, and a bad name does not stop the check of the
        // content.
        if (file != "-" && !parseDosPath(fs::path(file).filename().string(), dos))
            problems.push_back(
                "not a DOS name (up to 8 characters, a point, up to 3): quendal cannot load it");
        if (isSettingsFile(file))
            checkSettings(file, read.bytes, problems);
        else
            checkDataFile(read.bytes, problems);
        for (const std::string& p : problems) out << shown << ": " << p << "\n";
        if (!problems.empty()) status = 1;
    }
    out.flush();
    return status;
}

}  // namespace quendal::qdl
