// qdl due: the maintenance flags that are due, walked as the program walks
// the flag files: from the first flag file of the settings, the next month's
// file each time, until one is missing or cannot be loaded. People get a
// block for each due record; programs get rows (tsv, csv, json).
#include "store/due.h"

#include <array>
#include <charconv>
#include <ctime>
#include <memory>
#include <optional>
#include <string_view>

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

// The flag's due date as YYYY-MM-DD into ten bytes at out, where it is a
// day; false when it is none.
bool writeIsoDate(char* out, double flag) {
    const std::optional<Day> day = flagDay(flag);
    if (!day) return false;
    const auto digits = [&](int value, int count) {
        for (int i = count - 1; i >= 0; --i, value /= 10) out[i] = char('0' + value % 10);
        out += count;
    };
    digits(day->year, 4);
    *out++ = '-';
    digits(day->month, 2);
    *out++ = '-';
    digits(day->day, 2);
    return true;
}
constexpr std::size_t isoDateSize = 10;

// Shown to a person as it stands: no byte of it is a control character or
// outside ASCII.
bool plainPrintable(std::string_view cp437) {
    for (char c : cp437)
        if (c < 0x20 || c > 0x7e) return false;
    return true;
}

std::string_view trimmedEnd(std::string_view text) {
    const std::size_t end = text.find_last_not_of(' ');
    return end == std::string_view::npos ? std::string_view{} : text.substr(0, end + 1);
}

// The due records in the chosen form. Rows go under the field names of the
// first flag file loaded, so that every row of a run has the same columns.
class DueList {
public:
    DueList(std::ostream& out, std::optional<TableFormat> table, TableStyle style)
        : out_(out), table_(table) {
        if (table_) writer_.emplace(out, *table_, style);
    }

    // Before the file's records.
    void fileLoaded(const RecordStore& store) {
        if (writer_) {
            if (!columnsGiven_) giveColumns(&store);
            return;
        }
        // Each field's label in the text form, "  NAME: ", made once a file.
        for (int f = 0; f < textFields; ++f) {
            const std::string_view name = trimmedEnd(store.fieldNames[std::size_t(f)]);
            std::string& label = labels_[std::size_t(f)];
            label = "  ";
            label += name.empty() ? blankFieldName(f) : shownCp437(name);
            label += ": ";
        }
    }

    void add(const std::string& file, int index, const Record& r) {
        char date[isoDateSize];
        const bool due = writeIsoDate(date, r.number);
        if (writer_) {
            std::array<CellView, 4 + textFields> cells;
            cells[0] = CellView::ofText(file);
            cells[1] = CellView::ofInteger(index);
            if (due) cells[2] = CellView::ofText(std::string_view(date, sizeof date));
            cells[3] = CellView::ofReal(r.number);
            for (std::size_t f = 0; f < r.text.size(); ++f)
                cells[4 + f] = CellView::ofCp437(r.text[f]);
            writer_->row(cells);
            return;
        }
        // file and record, two blanks, the date; then each text that holds
        // anything under its name; a blank line ends the block.
        text_.append(file);
        text_.append(" #");
        char* p = text_.room(16);
        text_.commit(std::to_chars(p, p + 16, index).ptr);
        text_.append("  due ");
        if (due)
            text_.append(std::string_view(date, sizeof date));
        else
            text_.commit(writeDecimalNumber(text_.room(numberRoom), r.number));
        text_.push('\n');
        for (int f = 0; f < textFields; ++f) {
            const std::string_view value = trimmedEnd(r.text[std::size_t(f)]);
            if (value.empty()) continue;
            text_.append(labels_[std::size_t(f)]);
            if (plainPrintable(value))
                text_.append(value);
            else
                text_.append(shownCp437(value));
            text_.push('\n');
        }
        text_.push('\n');
        if (text_.size() >= 64 * 1024) text_.writeTo(out_);
    }

    void finish() {
        if (writer_) {
            if (!columnsGiven_) giveColumns(nullptr);
            writer_->finish();
        } else {
            text_.writeTo(out_);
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

    std::ostream& out_;
    std::optional<TableFormat> table_;
    std::optional<TableWriter> writer_;
    bool columnsGiven_ = false;
    OutputBuffer text_;
    std::array<std::string, textFields> labels_;
};

// What due was asked for: the form, and the day the flags are due by.
struct DueRequest {
    std::optional<TableFormat> table;  // none for due's own text form
    TableStyle style;
    int todayNumber = 0;
};

// The options read; none, told on err, when they are a usage mistake.
std::optional<DueRequest> dueRequest(const Options& o, std::ostream& err) {
    DueRequest request;
    // The text form is due's own; the others are the table writer's.
    if (o.format != "text") request.table = tableFormat(o.format);
    if (refusedForm(o, err) || (o.format != "text" && !request.table)) return std::nullopt;
    if (o.bom && (!request.table || *request.table == TableFormat::json)) {
        err << "qdl: due: --bom goes with tsv or csv only\n";
        return std::nullopt;
    }
    const std::optional<Day> date = o.date ? parseIsoDay(*o.date) : std::nullopt;
    if (o.date && !date) {
        err << "qdl: due: '" << visibleText(*o.date) << "' is not a date of the form YYYY-MM-DD\n";
        return std::nullopt;
    }
    request.todayNumber = date ? dateNumber(*date) : today();
    if (o.from && !flagFileNumber(*o.from)) {
        err << "qdl: due: '" << visibleText(*o.from)
            << "' is not a flag file number such as 1001\n";
        return std::nullopt;
    }
    request.style = tableStyle(o);
    return request;
}

// Walks each department's flag files from start, handing the records due
// by todayNumber to list where there is one; the number that were due.
int walkDue(FlagWalk& walk, const std::vector<std::string>& extensions, const std::string& start,
            int todayNumber, std::optional<DueList>& list) {
    int dueCount = 0;
    for (const std::string& extension : extensions)
        walk.department(start, extension, [&](const FlagFile& file) {
            if (list) list->fileLoaded(file.store);
            for (int i = 1; i <= file.store.recordCount; ++i) {
                const Record& r = file.store.record(i);
                if (!isDue(r.number, todayNumber)) continue;
                ++dueCount;
                if (list) list->add(file.name, i, r);
            }
        });
    if (list) list->finish();
    return dueCount;
}

}  // namespace

int runDue(const Options& o, std::ostream& out, std::ostream& err) {
    const std::optional<fs::path> dir = walkedDirectory(o, "due", err);
    if (!dir) return usageStatus;
    const std::optional<DueRequest> request = dueRequest(o, err);
    if (!request) return usageStatus;
    auto config = std::make_unique<Config>();
    std::vector<std::string> extensions;
    if (!walkedExtensions(*dir, o.department, *config, extensions, err)) return 2;

    // -o: the list appears whole, or the file stays as it was.
    CommandOutput output(out);
    if (!output.open(o.output, err)) return 2;
    // --quiet silences standard output only; a file asked for is still written.
    std::optional<DueList> list;
    if (!o.quiet || o.output) list.emplace(output.stream(), request->table, request->style);

    FlagWalk walk(*dir);
    const std::string start = o.from ? *o.from : config->flagStartFile;
    int status = walkDue(walk, extensions, start, request->todayNumber, list) > 0 ? 0 : 1;
    // After a walk that stopped short the list is not the list: the old
    // file stays.
    const bool stoppedShort = !walk.problems().empty();
    if (!(o.output && stoppedShort) && (o.output || list) && !output.finish(err)) status = 2;
    tellAfterWalk(walk, o.output, err);
    return stoppedShort ? 2 : status;
}

}  // namespace quendal::qdl
