// qdl import: a data file built from a CSV of six texts and a number, with a
// header row of the seven field names.
#include <cfloat>
#include <cmath>
#include <ctime>
#include <iterator>
#include <memory>
#include <optional>

#include "qdl/csv.h"
#include "qdl/limits.h"
#include "qdl/load.h"
#include "qdl/qdl.h"
#include "qdl/text.h"
#include "store/data_file.h"
#include "store/drives.h"
#include "store/item_syntax.h"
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

// A number as the program reads a number item, but whole: blanks around it
// allowed, nothing else; an empty column is 0. Beyond a double's range the
// program would hold the largest double, which nobody typed.
bool numberColumn(std::string_view text, double& value) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    if (!text.empty() && !isNumberItem(text)) return false;
    value = leadingNumber(text);
    return std::fabs(value) < DBL_MAX;
}

struct Refusal {
    std::string message;
};

// One text of the CSV as the program would hold it: CP437, upper case, one
// line, at most `limit` characters.
std::string programText(const std::string& utf8, std::size_t limit, const std::string& where) {
    std::string cp437, problem;
    if (!utf8ToCp437(utf8, cp437, problem)) throw Refusal{where + ": " + problem};
    if (cp437.find_first_of("\r\n") != std::string::npos)
        throw Refusal{where + ": a line break; a text is one line"};
    if (cp437.size() > limit)
        throw Refusal{where + ": " + std::to_string(cp437.size()) + " characters, at most " +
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

void buildStore(const std::vector<CsvRow>& rows, const Options& o, RecordStore& store) {
    if (rows.empty()) throw Refusal{"no header row of field names"};
    const std::size_t skip = exportForm(rows[0]) ? 2 : 0;
    for (const CsvRow& row : rows)
        if (row.fields.size() != columns + skip)
            throw Refusal{"line " + std::to_string(row.line) + ": " +
                          std::to_string(row.fields.size()) + " columns, " +
                          std::to_string(columns + skip) + " expected"};
    const std::size_t records = rows.size() - 1;
    if (records > std::size_t(maxRecords))
        throw Refusal{std::to_string(records) + " records, at most " + std::to_string(maxRecords) +
                      " in a data file"};

    const CsvRow& header = rows[0];
    for (int f = 0; f < columns; ++f) {
        const std::size_t c = skip + std::size_t(f);
        store.fieldNames[std::size_t(f)] =
            programText(header.fields[c], maxTextLength, at(header, c));
    }
    store.dataTitle = programText(o.title, maxTitleLength, "--title");
    store.dateLine = programText(o.dateLine, maxTitleLength, "--date-line");
    store.fieldCount = fieldNameCount;
    store.recordCount = int(records);
    for (std::size_t i = 1; i < rows.size(); ++i) {
        const CsvRow& row = rows[i];
        Record& r = store.record(int(i));
        for (std::size_t f = 0; f < std::size_t(textFields); ++f)
            r.text[f] = programText(row.fields[skip + f], maxTextLength, at(row, skip + f));
        const std::size_t c = skip + textFields;
        if (!numberColumn(row.fields[c], r.number))
            throw Refusal{at(row, c) + ": '" + row.fields[c] + "' is not a number"};
    }
}

// The refusal of a file a copy of quendal holds; false when none does.
bool refusedAsHeld(const fs::path& file, std::ostream& err) {
    const std::optional<Holder> holder = findHolder(file);
    if (!holder) return false;
    err << "qdl: " << file.string() << ": in use by ";
    if (holder->user.empty()) {
        err << "a copy of quendal";
    } else {
        err << holder->user;
        if (!holder->host.empty()) err << " on " << holder->host;
        if (const std::string clock = sinceClock(holder->since); !clock.empty())
            err << " since " << clock;
    }
    err << "; not written\n";
    return true;
}

void refuseExisting(const fs::path& file, std::ostream& err) {
    err << "qdl: " << file.string() << ": exists; give --force to replace it\n";
}

// Whether output may be written now: 0 with the file to write in target (an
// existing spelling of the name in any case, as the program looks names up,
// 8801.ppp being 8801.PPP), else the exit status, the refusal told.
int mayWrite(const fs::path& output, bool force, fs::path& target, std::ostream& err) {
    const fs::path dir = output.has_parent_path() ? output.parent_path() : fs::path(".");
    const fs::path existing = findEntry(dir, output.filename().string());
    target = existing.empty() ? output : output.parent_path() / existing.filename();
    if (refusedAsHeld(target, err)) return heldStatus;
    if (!existing.empty() && !force) {
        refuseExisting(target, err);
        return 1;
    }
    return 0;
}

}  // namespace

int runImport(const Options& o, std::istream& in, std::ostream&, std::ostream& err) {
    if (o.format != "csv") {
        err << "qdl: import: unknown format '" << o.format << "' (import reads csv)\n";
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
        err << "qdl: " << output.string()
            << ": not a DOS name (up to 8 characters, a point, up to 3), which quendal could "
               "not load\n";
        return 1;
    }
    // Asked before the input is read, and again at the write.
    fs::path target;
    if (const int status = mayWrite(output, o.force, target, err); status != 0) return status;

    std::string text;
    if (input == "-") {
        text.assign(std::istreambuf_iterator<char>(in), {});
    } else {
        std::string problem;
        const FileRead read = readInputFile(input, problem);
        if (read.error != FileError::none) {
            err << "qdl: " << input << ": " << problem << "\n";
            return 1;
        }
        text = read.bytes;
    }

    std::vector<CsvRow> rows;
    std::string problem;
    if (!readCsv(text, rows, problem)) {
        err << "qdl: " << input << ": " << problem << "\n";
        return 1;
    }
    auto store = std::make_unique<RecordStore>();
    try {
        buildStore(rows, o, *store);
    } catch (const Refusal& refusal) {
        err << "qdl: " << input << ": " << refusal.message << "\n";
        return 1;
    }

    // Under the save lock, a save of the program or another import of the
    // file (in any case) runs before or after this one, never between the
    // look and the write. Without --force nothing is replaced even where no
    // lock can be had: a file that appeared meanwhile stays.
    const SaveLock lock(output);
    if (const int status = mayWrite(output, o.force, target, err); status != 0) return status;
    switch (writeFileAtomic(target, dataFileBytes(*store), o.force)) {
        case FileError::none:
            return 0;
        case FileError::exists:
            refuseExisting(target, err);
            return 1;
        default:
            err << "qdl: " << target.string() << ": cannot be written\n";
            return 1;
    }
}

}  // namespace quendal::qdl
