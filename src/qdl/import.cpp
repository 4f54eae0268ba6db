// qdl import: a data file built from a CSV of six texts and a number, with a
// header row of the seven field names, read as a stream.
#include <sys/stat.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>
#include <fstream>
#include <memory>
#include <optional>

#include "qdl/csv.h"
#include "qdl/qdl.h"
#include "qdl/table.h"
#include "qdl/text.h"
#include "store/blanks.h"
#include "store/data_file.h"
#include "store/drives.h"
#include "store/item_syntax.h"
#include "store/limits.h"
#include "store/plain_paths.h"
#include "store/sharing.h"
#include "ui/number_format.h"
#include "ui/upper_case.h"

namespace quendal::qdl {

namespace fs = std::filesystem;

namespace {

constexpr int columns = fieldNameCount;  // six texts and the number

// A file that a copy of quendal has in memory is not written even with
// --force: that copy would later save its own records over the import, or
// find the file changed under it. Not a failure of the import itself, so a
// script can tell it apart and try again later.
constexpr int heldStatus = 2;

// How long the import waits for a save of its file by another copy: the
// program's own limit, shorter in the tests.
std::chrono::milliseconds saveWaitLimit = saveLockLimit;

// A number as the program reads a number item, but whole: blanks around it
// allowed, nothing else; an empty column is 0. Beyond a double's range the
// program would hold the largest double, which nobody typed.
// Where the CSV's delimiter is ';', as spreadsheets write it in the
// countries whose decimal sign is a comma, a number's one comma (and no
// point) is its decimal sign: 1,5 is 1.5.
bool numberColumn(std::string_view text, double& value, bool decimalComma) {
    text = trimBlanks(text);
    std::string pointed;
    if (decimalComma && std::count(text.begin(), text.end(), ',') == 1 &&
        text.find('.') == std::string_view::npos) {
        pointed = text;
        pointed[pointed.find(',')] = '.';
        text = pointed;
    }
    if (!text.empty() && !isNumberItem(text)) return false;
    value = leadingNumber(text);
    return std::fabs(value) < DBL_MAX;
}

struct Refusal {
    std::string message;
};

// "1 column", "6 columns".
std::string counted(std::size_t n, const char* noun) {
    return std::to_string(n) + " " + noun + (n == 1 ? "" : "s");
}

// One text of the CSV as the program would hold it: CP437, upper case, one
// line, at most `limit` characters.
std::string programText(const std::string& utf8, std::size_t limit, const std::string& where) {
    std::string cp437, problem;
    if (!utf8ToCp437(utf8, cp437, problem)) throw Refusal{where + ": " + problem};
    if (cp437.find_first_of("\r\n") != std::string::npos)
        throw Refusal{where + ": a line break; a text is one line"};
    if (cp437.size() > limit)
        throw Refusal{where + ": " + counted(cp437.size(), "character") + ", at most " +
                      std::to_string(limit)};
    return upperCase(cp437);
}

std::string at(const CsvRow& row, std::size_t column) {
    return "line " + std::to_string(row.line) + ", column " + std::to_string(column + 1);
}

// The export's own form: "file" and "record" before the seven columns.
bool exportForm(const CsvRow& header) {
    return header.fields.size() == columns + 2 && header.fields[0] == "file" &&
           header.fields[1] == "record";
}

void checkColumns(const CsvRow& row, std::size_t skip) {
    if (row.fields.size() != columns + skip)
        throw Refusal{"line " + std::to_string(row.line) + ": " +
                      counted(row.fields.size(), "column") + ", " + std::to_string(columns + skip) +
                      " expected"};
}

// The field names an export's header was made from. The export makes its
// header unique as uniqueNames does (a repeat gets _2, _3 ..., an empty name
// field1 ... field6 or number at its place); where the header is exactly what
// that makes of some names, those names come back, so that a file of repeated
// or empty names goes out and comes back the same. Any other header is taken
// as it is.
std::vector<std::string> namesBehind(const std::vector<std::string>& header, std::size_t skip) {
    std::vector<std::string> blanks(skip);
    for (int f = 0; f < fieldNameCount; ++f) blanks.push_back(blankFieldName(f));

    // The columns whose name may have been made, and from what.
    std::vector<std::size_t> made;
    std::vector<std::string> madeFrom(header.size());
    for (std::size_t c = skip; c < header.size(); ++c) {
        const std::string& name = header[c];
        if (name == blanks[c]) {
            made.push_back(c);
            continue;
        }
        const std::size_t cut = name.rfind('_');
        if (cut == std::string::npos || cut == 0) continue;
        const std::string_view suffix = std::string_view(name).substr(cut + 1);
        const bool counter = !suffix.empty() && suffix[0] != '0' && suffix != "1" &&
                             suffix.find_first_not_of("0123456789") == std::string_view::npos;
        if (!counter) continue;
        // A blank's own name with a counter was a blank too (the number's
        // "number_2" after a text named "number"): made names are lower
        // case, the names of data files upper.
        const std::string base = name.substr(0, cut);
        madeFrom[c] = base == blanks[c] ? "" : base;
        made.push_back(c);
    }
    // Of the ways to take names back that give the header again, the one that
    // takes back the most; no more than 7 columns, so 128 ways at most.
    std::vector<std::string> best = header;
    int bestCount = -1;
    for (unsigned mask = 0; mask < (1u << made.size()); ++mask) {
        const int count = std::popcount(mask);
        if (count <= bestCount) continue;
        std::vector<std::string> names = header;
        for (std::size_t i = 0; i < made.size(); ++i)
            if (mask & (1u << i)) names[made[i]] = madeFrom[made[i]];
        if (uniqueNames(names, blanks) == header) {
            best = std::move(names);
            bestCount = count;
        }
    }
    return best;
}

// A header line without the delimiter is one column, never the seven; where
// it holds one other delimiter that --delimiter takes, and only one, the CSV
// is of that one (a spreadsheet's semicolons, a tab-separated export), and
// the refusal says which to give.
void refuseOtherDelimiter(std::string_view header, char delimiter) {
    if (header.find(delimiter) != std::string_view::npos) return;
    std::optional<char> other;
    for (const char d : {',', ';', '\t'}) {
        if (d == delimiter || header.find(d) == std::string_view::npos) continue;
        if (other) return;
        other = d;
    }
    if (!other) return;
    if (*other == '\t') throw Refusal{"the header is separated by tabs: give --delimiter tab"};
    const std::string shown = std::string("'") + *other + "'";
    throw Refusal{"the header is separated by " + shown + ": give --delimiter " + shown};
}

// The records of the CSV into the store, read a row at a time: at the 121st
// record the reading stops, whatever follows.
void readStore(CsvReader& reader, char delimiter, RecordStore& store) {
    refuseOtherDelimiter(reader.firstLine(), delimiter);
    CsvRow header;
    if (!reader.next(header))
        throw Refusal{reader.problem().empty() ? "no header row of field names" : reader.problem()};
    const std::size_t skip = exportForm(header) ? 2 : 0;
    checkColumns(header, skip);
    const std::vector<std::string> names = namesBehind(header.fields, skip);
    for (int f = 0; f < columns; ++f) {
        const std::size_t c = skip + std::size_t(f);
        store.fieldNames[std::size_t(f)] = programText(names[c], maxTextLength, at(header, c));
    }
    store.fieldCount = fieldNameCount;

    int records = 0;
    for (CsvRow row; reader.next(row);) {
        if (records == maxRecords)
            throw Refusal{"more than " + std::to_string(maxRecords) + " records, at most " +
                          std::to_string(maxRecords) + " in a data file"};
        checkColumns(row, skip);
        Record& r = store.record(++records);
        for (std::size_t f = 0; f < std::size_t(textFields); ++f)
            r.text[f] = programText(row.fields[skip + f], maxTextLength, at(row, skip + f));
        const std::size_t c = skip + textFields;
        if (!numberColumn(row.fields[c], r.number, delimiter == ';'))
            throw Refusal{at(row, c) + ": '" + row.fields[c] + "' is not a number"};
    }
    if (!reader.problem().empty()) throw Refusal{reader.problem()};
    store.recordCount = records;
}

// Every message names the CSV, the data file or a lock's holder, all from
// outside, so none goes to the terminal with its control characters.
void tell(std::ostream& err, const std::string& name, const std::string& message) {
    err << "qdl: " << visibleText(name) << ": " << visibleText(message) << "\n";
}

// The refusal of a file a copy of quendal holds; false when none does.
bool refusedAsHeld(const fs::path& file, std::ostream& err) {
    const std::optional<Holder> holder = findHolder(file);
    if (!holder) return false;
    std::string message = "in use by ";
    if (holder->user.empty()) {
        message += "a copy of quendal";
    } else {
        message += holder->user;
        if (!holder->host.empty()) message += " on " + holder->host;
        if (const std::string when = sinceDayAndClock(holder->since, std::time(nullptr));
            !when.empty())
            message += " since " + when;
        if (holder->others > 0) message += " and " + std::to_string(holder->others) + " more";
    }
    tell(err, file.string(), message + "; not written");
    return true;
}

void refuseExisting(const fs::path& file, std::ostream& err) {
    tell(err, file.string(), "exists; give --force to replace it");
}

// Whether output may be written now: 0 with the file to write in target (an
// existing spelling of the name in any case, as the program looks names up,
// 8801.ppp being 8801.PPP), else the exit status, the refusal told.
int mayWrite(const fs::path& output, IfExists ifExists, fs::path& target, std::ostream& err) {
    const fs::path existing = findEntry(directoryOf(output.native()), fileNameOf(output.native()));
    target = existing.empty() ? output : output.parent_path() / existing.filename();
    if (refusedAsHeld(target, err)) return heldStatus;
    if (!existing.empty() && ifExists == IfExists::keep) {
        refuseExisting(target, err);
        return 1;
    }
    return 0;
}

// The input by path, open for reading, or why not. A pipe or a device is
// read as a file is: the CSV is read as a stream either way.
bool openInput(const std::string& input, std::ifstream& file, std::string& problem) {
    struct stat st {};
    if (::stat(input.c_str(), &st) != 0) {
        problem = errno == ENOENT ? "not found" : std::strerror(errno);
        return false;
    }
    if (S_ISDIR(st.st_mode)) {
        problem = "is a directory";
        return false;
    }
    file.open(input, std::ios::binary);
    if (!file) problem = "cannot be read";
    return bool(file);
}

}  // namespace

void setImportLockLimitForTests(std::chrono::milliseconds limit) {
    saveWaitLimit = limit;
}

int runImport(const Options& o, std::istream& in, std::ostream&, std::ostream& err) {
    if (o.format != "csv") {
        err << "qdl: import: unknown format '" << visibleText(o.format) << "' (import reads csv)\n";
        return usageStatus;
    }
    if (o.operands.size() != 2) {
        err << "qdl: import: give the CSV file and the data file to write\n";
        return usageStatus;
    }
    const std::string& input = o.operands[0];
    const fs::path output = o.operands[1];

    // quendal finds only DOS names; any other would be written in vain.
    DosName dos;
    if (!parseDosPath(output.filename().string(), dos)) {
        tell(err, output.string(),
             "not a DOS name (up to 8 characters, a point, up to 3), which quendal could not "
             "load");
        return 1;
    }
    // Asked before the input is read, and again at the write.
    const IfExists ifExists = o.force ? IfExists::replace : IfExists::keep;
    fs::path target;
    if (const int status = mayWrite(output, ifExists, target, err); status != 0) return status;

    auto store = std::make_unique<RecordStore>();
    try {
        store->dataTitle = programText(o.title, maxTitleLength, "--title");
        store->dateLine = programText(o.dateLine, maxTitleLength, "--date-line");
    } catch (const Refusal& refusal) {
        tell(err, input, refusal.message);
        return 1;
    }
    std::ifstream file;
    if (std::string problem; input != "-" && !openInput(input, file, problem)) {
        tell(err, input, problem);
        return 1;
    }
    // No row the import takes comes near this: nine texts of maxTextLength,
    // at three bytes each or doubled quotes, are under 2 KB.
    constexpr std::size_t maxRowSize = 64 * 1024;
    CsvReader reader(input == "-" ? in : file, o.delimiter, maxRowSize);
    try {
        readStore(reader, o.delimiter, *store);
    } catch (const Refusal& refusal) {
        tell(err, input, refusal.message);
        return 1;
    }

    // Under the save lock, a save of the program or another import of the
    // file (in any case) runs before or after this one, never between the
    // look and the write. Without --force nothing is replaced even where no
    // lock can be had: a file that appeared meanwhile stays.
    // A save that does not end (its copy stopped, or another program's lock
    // on the save byte) is waited for as the program waits, and no longer.
    SaveLock lock(output, timedPause(saveWaitLimit));
    if (lock.stopped()) {
        tell(err, output.string(), "being saved by another copy; not written");
        return heldStatus;
    }
    if (const int status = mayWrite(output, ifExists, target, err); status != 0) return status;
    const std::string bytes = dataFileBytes(*store);
    switch (writeFileAtomic(target, bytes, ifExists)) {
        case FileError::none:
            lock.noteWritten(bytes);
            return 0;
        case FileError::exists:
            refuseExisting(target, err);
            return 1;
        default: {
            const std::string reason = lastFailureReason();
            tell(err, target.string(),
                 reason.empty() ? "cannot be written" : "cannot be written: " + reason);
            return 1;
        }
    }
}

}  // namespace quendal::qdl
