// qdl due: the maintenance flags that are due, walked as the program walks
// the flag files: from the first flag file of the settings, the next month's
// file each time, until one is missing or cannot be loaded. People get a
// block for each due record; programs get rows (tsv, csv, json).
#include "search/due.h"

#include <ctime>
#include <memory>
#include <optional>

#include "qdl/flag_walk.h"
#include "qdl/output.h"
#include "qdl/qdl.h"
#include "qdl/settings.h"
#include "qdl/table.h"
#include "qdl/text.h"

namespace quendal::qdl {

namespace fs = std::filesystem;

namespace {

int today() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return dateNumber(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

// The flag's due date as YYYY-MM-DD, where it is a day.
std::optional<std::string> isoDate(double flag) {
    const std::optional<Day> day = flagDay(flag);
    if (!day) return std::nullopt;
    return dayText(*day);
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
    const std::optional<Day> date = o.date ? parseIsoDay(*o.date) : std::nullopt;
    if (o.date && !date) {
        err << "qdl: due: '" << visibleText(*o.date) << "' is not a date of the form YYYY-MM-DD\n";
        return usageStatus;
    }
    const int todayNumber = date ? dateNumber(date->year, date->month, date->day) : today();
    if (o.from && !flagFileNumber(*o.from)) {
        err << "qdl: due: '" << visibleText(*o.from)
            << "' is not a flag file number such as 1001\n";
        return usageStatus;
    }

    const fs::path dir = o.operands.empty() ? fs::path(".") : fs::path(o.operands[0]);
    auto config = std::make_unique<Config>();
    std::vector<std::string> extensions;
    if (!walkedExtensions(dir, o.department, *config, extensions, err)) return 2;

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

    FlagWalk walk(dir);
    int dueCount = 0;
    const std::string start = o.from ? *o.from : config->flagStartFile;
    for (const std::string& extension : extensions)
        walk.department(start, extension, [&](const FlagFile& file) {
            if (list) list->fileLoaded(file.store);
            for (int i = 1; i <= file.store.recordCount; ++i) {
                const Record& r = file.store.record(i);
                if (!isDue(r.number, todayNumber)) continue;
                ++dueCount;
                if (list) list->add(file.name, i, r, file.store);
            }
        });
    if (list) list->finish();

    int status = dueCount > 0 ? 0 : 1;
    std::vector<std::string> problems = walk.problems();
    if (o.output && !problems.empty()) {
        // After a walk that stopped short the list is not the list: the old
        // file stays.
        problems.push_back("qdl: " + visibleText(*o.output) +
                           ": not written, as the walk stopped short");
    } else if ((o.output || list) && !output.finish(err)) {
        status = 2;
    }
    err << walk.notices();
    for (const std::string& p : problems) err << p << "\n";
    if (!problems.empty()) status = 2;
    return status;
}

}  // namespace quendal::qdl
