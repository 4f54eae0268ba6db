// qdl due: the maintenance flags that are due, walked as the program walks
// the flag files: from the first flag file of the settings, the next month's
// file each time, until one is missing or cannot be loaded. People get a
// block for each due record; programs get rows (tsv, csv, json).
#include "search/due.h"

#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <memory>
#include <optional>
#include <set>

#include "qdl/load.h"
#include "qdl/output.h"
#include "qdl/qdl.h"
#include "qdl/settings.h"
#include "qdl/table.h"
#include "qdl/text.h"
#include "search/walk.h"
#include "store/config_file.h"
#include "store/data_file.h"
#include "store/drives.h"
#include "ui/upper_case.h"

namespace quendal::qdl {

namespace fs = std::filesystem;

namespace {

bool leapYear(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

bool dayExists(int y, int m, int d) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (m < 1 || m > 12 || d < 1) return false;
    return d <= days[m - 1] + (m == 2 && leapYear(y) ? 1 : 0);
}

// YYYY-MM-DD, a day that exists.
bool parseDate(const std::string& text, int& number) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
    for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (text[i] < '0' || text[i] > '9') return false;
    const int y = std::stoi(text.substr(0, 4));
    const int m = std::stoi(text.substr(5, 2));
    const int d = std::stoi(text.substr(8, 2));
    if (!dayExists(y, m, d)) return false;
    number = dateNumber(y, m, d);
    return true;
}

int today() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return dateNumber(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

// The flag's YYMMDD as YYYY-MM-DD, years below 50 taken as 20YY and the
// rest as 19YY; none when the number is no such day.
std::optional<std::string> isoDate(double flag) {
    if (!(flag >= 1 && flag < 1e6) || flag != std::floor(flag)) return std::nullopt;
    const int n = int(flag);
    const int yy = n / 10000, m = n / 100 % 100, d = n % 100;
    const int y = yy < 50 ? 2000 + yy : 1900 + yy;
    if (!dayExists(y, m, d)) return std::nullopt;
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, m, d);
    return std::string(buf);
}

// A CP437 text of a data file or the settings, for a person's terminal.
std::string shownCp437(std::string_view cp437) {
    return visibleText(cp437ToUtf8(cp437));
}

std::string withoutTrailingBlanks(std::string_view text) {
    const std::size_t end = text.find_last_not_of(' ');
    return std::string(end == std::string_view::npos ? std::string_view{}
                                                     : text.substr(0, end + 1));
}

// The due records in the chosen form. Rows go under the field names of the
// first flag file loaded, so that every row of a run has the same columns.
class DueList {
public:
    DueList(std::ostream& out, std::optional<TableFormat> table, TableStyle style)
        : out_(out), table_(table) {
        if (table_) writer_.emplace(out, *table_, style);
    }

    void fileLoaded(const RecordStore& store) {
        if (writer_ && !columnsGiven_) giveColumns(&store);
    }

    void add(const std::string& file, int index, const Record& r, const RecordStore& store) {
        const std::optional<std::string> due = isoDate(r.number);
        if (writer_) {
            std::vector<Cell> cells = {Cell::ofText(file), Cell::ofInteger(index),
                                       due ? Cell::ofText(*due) : Cell{}, Cell::ofReal(r.number)};
            for (const std::string& t : r.text) cells.push_back(Cell::ofText(cp437ToUtf8(t)));
            writer_->row(cells);
            return;
        }
        // file and record, two blanks, the date; then each text that holds
        // anything under its name; a blank line ends the block.
        text_ += file;
        text_ += " #";
        text_ += std::to_string(index);
        text_ += "  due ";
        text_ += due ? *due : decimalNumber(r.number);
        text_ += '\n';
        for (int f = 0; f < textFields; ++f) {
            const std::string value = withoutTrailingBlanks(r.text[std::size_t(f)]);
            if (value.empty()) continue;
            const std::string name = withoutTrailingBlanks(store.fieldNames[std::size_t(f)]);
            text_ += "  ";
            text_ += name.empty() ? blankFieldName(f) : shownCp437(name);
            text_ += ": ";
            text_ += shownCp437(value);
            text_ += '\n';
        }
        text_ += '\n';
        if (text_.size() >= 64 * 1024) writeText();
    }

    void finish() {
        if (writer_) {
            if (!columnsGiven_) giveColumns(nullptr);
            writer_->finish();
        } else {
            writeText();
            out_.flush();
        }
    }

private:
    void giveColumns(const RecordStore* first) {
        std::vector<std::string> names = {"file", "record", "due", "number"};
        std::vector<std::string> blanks(names.size());
        for (int f = 0; f < textFields; ++f) {
            names.push_back(first ? cp437ToUtf8(first->fieldNames[std::size_t(f)]) : "");
            blanks.push_back(blankFieldName(f));
        }
        writer_->columns(uniqueNames(names, blanks));
        columnsGiven_ = true;
    }

    void writeText() {
        out_.write(text_.data(), std::streamsize(text_.size()));
        text_.clear();
    }

    std::ostream& out_;
    std::optional<TableFormat> table_;
    std::optional<TableWriter> writer_;
    bool columnsGiven_ = false;
    std::string text_;
};

struct Walk {
    const Drives& drives;
    int todayNumber;
    DueList* list;  // none: only the count is kept (--quiet)
    const fs::path& dir;
    int dueCount = 0;
    // What stopped a walk, said after the list so that it comes last.
    std::vector<std::string> problems;

    // Whether something that is not a regular file (a directory, a FIFO, a
    // dangling link) stands at the name the store found nothing at.
    bool somethingAt(const std::string& name) const {
        fs::path file;
        if (drives.locate(name, file) != FileError::none) return false;
        struct stat st {};
        return ::lstat(file.c_str(), &st) == 0;
    }

    void stop(const fs::path& shown, const std::string& why) {
        problems.push_back("qdl: " + visibleText(shown.string()) + ": " + why +
                           "; the walk stops here");
    }

    void department(const std::string& start, const std::string& extension) {
        std::set<std::string> seen;
        std::optional<std::string> name = start + "." + extension;
        auto store = std::make_unique<RecordStore>();
        while (name && seen.insert(*name).second) {
            const FileRead file = drives.read(*name);
            DosName dos;
            parseDosPath(*name, dos);
            const fs::path shown = dir / (dos.name.empty() ? *name : dos.name);
            if (file.error == FileError::notFound) {
                if (somethingAt(*name)) stop(shown, "cannot be read");
                break;
            }
            if (file.error != FileError::none) {
                stop(shown, file.error == FileError::invalidName ? "not a DOS file name"
                                                                 : "cannot be read");
                break;
            }
            LoadFault fault;
            if (parseDataFile(file.bytes, *store, &fault) != LoadError::none) {
                stop(shown, faultText(fault, file.bytes));
                break;
            }
            if (list) list->fileLoaded(*store);
            for (int i = 1; i <= store->recordCount; ++i) {
                const Record& r = store->record(i);
                if (!isDue(r.number, todayNumber)) continue;
                ++dueCount;
                if (list) list->add(dos.name, i, r, *store);
            }
            name = nextWalkFile(*name, extension);
        }
    }
};

}  // namespace

int runDue(const Options& o, std::ostream& out, std::ostream& err) {
    if (o.operands.size() > 1) {
        err << "qdl: due: one directory at most\n";
        return usageStatus;
    }
    // The text form is due's own; the others are the table writer's.
    std::optional<TableFormat> table;
    if (o.format != "text") table = tableFormat(o.format);
    if (refusedForm(o, err) || (o.format != "text" && !table)) return usageStatus;
    if (o.bom && (!table || *table == TableFormat::json)) {
        err << "qdl: due: --bom goes with tsv or csv only\n";
        return usageStatus;
    }
    int todayNumber = 0;
    if (o.date && !parseDate(*o.date, todayNumber)) {
        err << "qdl: due: '" << visibleText(*o.date) << "' is not a date of the form YYYY-MM-DD\n";
        return usageStatus;
    }
    if (!o.date) todayNumber = today();
    if (o.from && !flagFileNumber(*o.from)) {
        err << "qdl: due: '" << visibleText(*o.from)
            << "' is not a flag file number such as 1001\n";
        return usageStatus;
    }

    const fs::path dir = o.operands.empty() ? fs::path(".") : fs::path(o.operands[0]);
    const fs::path settings = dir / configFileName;
    const std::string shownSettings = visibleText(settings.string());
    auto config = std::make_unique<Config>();
    if (const ConfigError e = readConfig(settings, *config); e != ConfigError::none) {
        err << "qdl: " << shownSettings << ": " << describe(e) << "\n";
        return 2;
    }

    std::vector<std::string> extensions;
    if (o.department) {
        const std::string wanted = upperCase(trimBlanks(*o.department));
        for (const Department& d : config->departments)
            if (upperCase(trimBlanks(d.extension)) == wanted && usableExtension(d.extension)) {
                extensions.push_back(d.extension);
                break;
            }
        if (extensions.empty()) {
            err << "qdl: " << shownSettings << ": no department has the extension '"
                << visibleText(*o.department) << "'\n";
            return 2;
        }
    } else {
        std::set<std::string> seen;
        for (const Department& d : config->departments)
            if (usableExtension(d.extension) &&
                seen.insert(upperCase(trimBlanks(d.extension))).second)
                extensions.push_back(d.extension);
    }

    // -o: the list appears whole, or the file stays as it was.
    CommandOutput output(out);
    if (!output.open(o.output, err)) return 2;
    std::ostream& target = output.stream();
    // --quiet silences standard output only; a file asked for is still written.
    std::optional<DueList> list;
    if (!o.quiet || o.output) {
        TableStyle style;
        style.header = !o.noHeader;
        style.bom = o.bom;
        style.lf = o.lf;
        style.quoteAll = o.quoteAll;
        list.emplace(target, table, style);
    }

    const Drives drives(dir);
    Walk walk{drives, todayNumber, list ? &*list : nullptr, dir, 0, {}};
    const std::string start = o.from ? *o.from : config->flagStartFile;
    for (const std::string& extension : extensions) walk.department(start, extension);
    if (list) list->finish();

    int status = walk.dueCount > 0 ? 0 : 1;
    if (o.output && !walk.problems.empty()) {
        // After a walk that stopped short the list is not the list: the old
        // file stays.
        walk.problems.push_back("qdl: " + visibleText(*o.output) +
                                ": not written, as the walk stopped short");
    } else if ((o.output || list) && !output.finish(err)) {
        status = 2;
    }
    for (const std::string& p : walk.problems) err << p << "\n";
    if (!walk.problems.empty()) status = 2;
    return status;
}

}  // namespace quendal::qdl
