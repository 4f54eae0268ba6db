// qdl export: the records of data files as CSV, JSON or JSON lines, on
// standard output or into a file written whole.
#include <algorithm>
#include <array>
#include <charconv>
#include <memory>
#include <optional>
#include <vector>

#include "qdl/load.h"
#include "qdl/output.h"
#include "qdl/qdl.h"
#include "qdl/table.h"
#include "qdl/text.h"

namespace quendal::qdl {

namespace {

// Output goes out in blocks of about this size: few writes, and memory that
// stays the same however many files there are.
constexpr std::size_t blockSize = 256 * 1024;

void appendCount(std::string& out, int n) {
    char buf[16];
    out.append(buf, std::to_chars(buf, buf + sizeof buf, n).ptr);
}

// The header's names made unique as miller and csvkit make them, so that
// every column can be told by its name: the samples' four "ACTION NEEDED"
// become ACTION NEEDED, ACTION NEEDED_2 ... (import takes them back).
std::vector<std::string> csvColumns(const RecordStore& store) {
    std::vector<std::string> names = {"file", "record"};
    for (const std::string& name : store.fieldNames) names.push_back(cp437ToUtf8(name));
    std::vector<std::string> blanks(2);
    for (int f = 0; f < fieldNameCount; ++f) blanks.push_back(blankFieldName(f));
    return uniqueNames(names, blanks);
}

// With --quote all every text is quoted, the file's name too; the record's
// number and the number stay bare, numbers to a spreadsheet.
void csvRows(TableWriter& table, const std::string& file, const RecordStore& store) {
    std::array<CellView, 2 + fieldNameCount> cells;
    cells[0] = CellView::ofText(file);
    for (int i = 1; i <= store.recordCount; ++i) {
        const Record& r = store.record(i);
        cells[1] = CellView::ofInteger(i);
        for (std::size_t f = 0; f < r.text.size(); ++f) cells[2 + f] = CellView::ofCp437(r.text[f]);
        cells[2 + textFields] = CellView::ofReal(r.number);
        table.row(cells);
    }
}

// One object a line under the file's own names: file, record, the six texts
// and number. The fixed keys come first in the making unique, so that a text
// named "number" never takes the number's key.
void jsonlRows(std::string& out, const std::string& file, const RecordStore& store) {
    std::vector<std::string> names = {"file", "record", "number"};
    for (int f = 0; f < textFields; ++f)
        names.push_back(cp437ToUtf8(store.fieldNames[std::size_t(f)]));
    std::vector<std::string> blanks(3);
    for (int f = 0; f < textFields; ++f) blanks.push_back(blankFieldName(f));
    const std::vector<std::string> keys = uniqueNames(names, blanks);

    std::string start = "{";
    appendJsonString(start, keys[0]);
    start += ": ";
    appendJsonString(start, file);
    start += ", ";
    appendJsonString(start, keys[1]);
    start += ": ";
    std::vector<std::string> textKeys;
    for (int f = 0; f < textFields; ++f) {
        std::string key = ", ";
        appendJsonString(key, keys[3 + std::size_t(f)]);
        textKeys.push_back(key + ": ");
    }
    std::string numberKey = ", ";
    appendJsonString(numberKey, keys[2]);
    numberKey += ": ";

    for (int i = 1; i <= store.recordCount; ++i) {
        const Record& r = store.record(i);
        out += start;
        appendCount(out, i);
        for (std::size_t f = 0; f < r.text.size(); ++f) {
            out += textKeys[f];
            appendJsonCp437String(out, r.text[f]);
        }
        out += numberKey;
        appendDecimalNumber(out, r.number);
        out += "}\n";
    }
}

void jsonFile(std::string& out, const std::string& file, const RecordStore& store) {
    out += "  {\n    \"file\": ";
    appendJsonString(out, file);
    out += ",\n    \"title\": ";
    appendJsonCp437String(out, store.dataTitle);
    out += ",\n    \"dateLine\": ";
    appendJsonCp437String(out, store.dateLine);
    out += ",\n    \"fieldNames\": [";
    for (std::size_t f = 0; f < store.fieldNames.size(); ++f) {
        if (f) out += ", ";
        appendJsonCp437String(out, store.fieldNames[f]);
    }
    out += "],\n    \"records\": [";
    for (int i = 1; i <= store.recordCount; ++i) {
        const Record& r = store.record(i);
        out += i == 1 ? "\n" : ",\n";
        out += "      {\"record\": ";
        appendCount(out, i);
        out += ", \"texts\": [";
        for (std::size_t f = 0; f < r.text.size(); ++f) {
            if (f) out += ", ";
            appendJsonCp437String(out, r.text[f]);
        }
        out += "], \"number\": ";
        appendDecimalNumber(out, r.number);
        out += '}';
    }
    out += store.recordCount > 0 ? "\n    ]\n  }" : "]\n  }";
}

// One writer per form: each takes the loaded files in turn and gathers what
// it makes of them; flush sends what is gathered out.
class ExportWriter {
public:
    virtual ~ExportWriter() = default;
    // A file that loaded; what the form has to say of it goes to err.
    virtual void file(const std::string& name, const RecordStore& store, std::ostream& err) = 0;
    // Whether a block is gathered, to go out before more is made.
    virtual bool full() const = 0;
    virtual void flush() = 0;
    // The form's end, then everything out.
    virtual void finish() = 0;
};

// JSON and JSON lines are written here, a file at a time, in blocks.
class JsonBlocks : public ExportWriter {
public:
    explicit JsonBlocks(std::ostream& sink) : sink_(sink) { chunk_.reserve(2 * blockSize); }
    bool full() const override { return chunk_.size() >= blockSize; }
    void flush() override {
        sink_.write(chunk_.data(), std::streamsize(chunk_.size()));
        chunk_.clear();
    }

protected:
    std::ostream& sink_;
    std::string chunk_;
};

// One array of file objects.
class JsonExport : public JsonBlocks {
public:
    explicit JsonExport(std::ostream& sink) : JsonBlocks(sink) { chunk_ += '['; }
    void file(const std::string& name, const RecordStore& store, std::ostream&) override {
        chunk_ += first_ ? "\n" : ",\n";
        jsonFile(chunk_, name, store);
        first_ = false;
    }
    void finish() override {
        chunk_ += first_ ? "]\n" : "\n]\n";
        flush();
    }

private:
    bool first_ = true;
};

class JsonlExport : public JsonBlocks {
public:
    using JsonBlocks::JsonBlocks;
    void file(const std::string& name, const RecordStore& store, std::ostream&) override {
        jsonlRows(chunk_, name, store);
    }
    void finish() override { flush(); }
};

// CSV is the table writer's, under the names of the first file.
class CsvExport : public ExportWriter {
public:
    CsvExport(std::ostream& sink, const Options& o)
        : table_(sink, TableFormat::csv, tableStyle(o)) {}
    void file(const std::string& name, const RecordStore& store, std::ostream& err) override {
        if (first_) {
            table_.columns(csvColumns(store));
            firstFile_ = name;
            firstNames_ = store.fieldNames;
            first_ = false;
        } else if (store.fieldNames != firstNames_) {
            // One header serves every row: say whose rows are under names
            // not their own.
            err << "qdl: " << visibleText(name) << ": field names differ from "
                << visibleText(firstFile_) << "'s; its rows are under " << visibleText(firstFile_)
                << "'s header\n";
        }
        csvRows(table_, name, store);
    }
    bool full() const override { return false; }  // the table writer sends its own blocks
    void flush() override { table_.flush(); }
    void finish() override {
        table_.flush();
        table_.finish();
    }

private:
    TableWriter table_;
    bool first_ = true;
    std::string firstFile_;
    std::array<std::string, fieldNameCount> firstNames_;
};

enum class Form { csv, json, jsonl };

std::optional<Form> formOf(const std::string& format) {
    if (format == "csv") return Form::csv;
    if (format == "json") return Form::json;
    if (format == "jsonl") return Form::jsonl;
    return std::nullopt;
}

std::unique_ptr<ExportWriter> writerFor(Form form, std::ostream& sink, const Options& o) {
    switch (form) {
        case Form::csv:
            return std::make_unique<CsvExport>(sink, o);
        case Form::json:
            return std::make_unique<JsonExport>(sink);
        case Form::jsonl:
            break;
    }
    return std::make_unique<JsonlExport>(sink);
}

// Refused before anything is opened: a form that is not export's, --bom
// with a JSON form, no operand. True when told.
bool refusedExport(const Options& o, std::optional<Form> form, std::ostream& err) {
    if (!form) {
        refusedForm(o, err);
        return true;
    }
    // JSON is UTF-8 without a mark (RFC 8259), and JSON readers refuse one.
    if (o.bom && *form != Form::csv) {
        err << "qdl: export: --bom is for csv; JSON takes no byte-order mark\n";
        return true;
    }
    if (o.operands.empty()) {
        err << "qdl: export: no data file given\n";
        return true;
    }
    return false;
}

// Each operand's file, once, to the writer; 1 when a file did not load.
int exportFiles(const Options& o, std::istream& in, std::ostream& err, ExportWriter& writer) {
    int status = 0;
    const auto writeChunk = [&] { writer.flush(); };
    // What came before a notice goes out before it.
    OperandsOnce once(err, o.operands, writeChunk);
    // One store for every file: a store of its own for each would cost its
    // texts' allocations again at every file.
    const auto store = std::make_unique<RecordStore>();
    for (std::size_t at = 0; at < o.operands.size(); ++at) {
        const std::string& name = o.operands[at];
        if (!once.newNameAt(at)) continue;
        // Emptied in place, so no record of one file leaks into another and
        // its strings keep their room for the next.
        clearStore(*store, FileName::cleared);
        const FileLoad load = loadOperand(name, in, *store);
        if (!once.newFileAt(at, load.id)) continue;
        if (load.error != LoadError::none) {
            writeChunk();  // what came before the complaint goes out before it
            err << "qdl: " << visibleText(name) << ": " << visibleText(load.problem) << "\n";
            status = 1;
            continue;
        }
        writer.file(name, *store, err);
        if (writer.full()) writeChunk();
    }
    return status;
}

}  // namespace

int runExport(const Options& o, std::istream& in, std::ostream& out, std::ostream& err) {
    if (o.format == "sqlite") return runExportSqlite(o, in, err);
    const std::optional<Form> form = formOf(o.format);
    if (refusedExport(o, form, err)) return usageStatus;
    CommandOutput output(out);
    if (!output.open(o.output, err)) return usageStatus;
    const std::unique_ptr<ExportWriter> writer = writerFor(*form, output.stream(), o);
    const int status = exportFiles(o, in, err, *writer);
    writer->finish();
    if (!output.finish(err)) return output.toFile() ? usageStatus : 1;
    return status;
}

}  // namespace quendal::qdl
