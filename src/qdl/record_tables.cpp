#include "qdl/record_tables.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>
#include <span>
#include <string_view>
#include <unordered_map>

#include "qdl/database.h"
#include "qdl/load.h"
#include "qdl/text.h"
#include "store/data_file.h"
#include "store/item_syntax.h"
#include "store/record_store.h"

namespace quendal::qdl {

namespace {

// The header's texts as the files table has them, title first.
constexpr int headerTexts = 2 + fieldNameCount;

constexpr std::size_t none = std::numeric_limits<std::size_t>::max();

enum class Kind { text, integer, real };

// A cell as the tables give it; null only for department and yymm.
struct Value {
    bool null = false;
    std::int64_t integer = 0;
    double real = 0;
    std::string_view text;
};

enum Which { filesTable, recordsTable };

// The columns as RecordDatabase declares them (filesSql, recordsSql); the
// files table's texts are the header's, from title on.
const char* declarationOf(Which table) {
    static const std::string files = virtualTableSql(filesSql);
    static const std::string records = virtualTableSql(recordsSql);
    return (table == filesTable ? files : records).c_str();
}
constexpr int filesColumns = 3 + headerTexts;
constexpr int recordsColumns = 3 + textFields;
static_assert(std::size_t(filesColumns) == std::size(filesSqlColumns));
static_assert(std::size_t(recordsColumns) == std::size(recordsSqlColumns));
constexpr int firstHeaderText = 3;                                      // of files
constexpr int recordColumn = 1, firstRecordText = 2, numberColumn = 8;  // of records

Kind kindOf(Which table, int column) {
    if (table == filesTable) return column == 2 ? Kind::integer : Kind::text;
    return column == recordColumn   ? Kind::integer
           : column == numberColumn ? Kind::real
                                    : Kind::text;
}

std::uint32_t mix(std::uint64_t x) {
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdULL;
    x ^= x >> 33;
    return std::uint32_t(x);
}

std::uint32_t hashOf(Kind kind, const Value& v) {
    switch (kind) {
        case Kind::text:
            return mix(std::hash<std::string_view>{}(v.text));
        case Kind::integer:
            return mix(std::uint64_t(v.integer));
        case Kind::real: {
            const double d = v.real == 0 ? 0.0 : v.real;  // -0 equals 0
            std::uint64_t bits;
            std::memcpy(&bits, &d, sizeof bits);
            return mix(bits);
        }
    }
    return 0;
}

// A text as UTF-8: the data file's own bytes when they are ASCII, as most
// are, else converted into `room`.
std::string_view utf8Of(std::string_view cp437, std::string& room) {
    // Eight bytes at a time: any with its top bit set is no ASCII.
    const char* p = cp437.data();
    const std::size_t n = cp437.size();
    std::uint64_t high = 0;
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, p + i, sizeof word);
        high |= word;
    }
    for (; i < n; ++i) high |= std::uint8_t(p[i]);
    if ((high & 0x8080808080808080ULL) == 0) return cp437;
    room.clear();
    appendCp437AsUtf8(room, cp437);
    return room;
}

// Whether the cell is in the file's bytes rather than its name.
bool fromTheFile(Which table, int column) {
    return column >= (table == filesTable ? firstHeaderText : firstRecordText);
}

// Where a text lies in a sheet's bytes.
struct Span {
    std::uint32_t at = 0, size = 0;
};

struct Row {
    std::array<Span, textFields> text;
    double number = 0;
};

// One file as a cursor holds it: its bytes, where each of its texts lies in
// them, and which of the loaded files it is. The bytes are the file's own,
// reused from file to file; a file with a text that must be unquoted has its
// texts as parsed after them.
struct Sheet {
    std::string bytes;
    std::array<Span, headerTexts> header;  // title, date line, the field names
    std::array<Row, maxRecords> rows;
    int count = 0;  // of rows
    std::size_t file = none;

    std::string_view text(Span s) const { return {bytes.data() + s.at, s.size}; }
};

// A text of the sheet's bytes as a span.
Span spanOf(const Sheet& sheet, std::string_view text) {
    return {std::uint32_t(text.data() - sheet.bytes.data()), std::uint32_t(text.size())};
}

// The file in the sheet's bytes parsed as parseDataFile parses it, read in
// place: nearly every text is quoted without a quote inside, and is then its
// bytes in the file. False at the first item that is not so; parseDataFile
// reads such a file then.
bool readInPlace(Sheet& sheet) {
    ItemReader in(sheet.bytes);
    const auto text = [&](Span & into) __attribute__((always_inline)) {
        std::string_view t;
        if (!in.viewText(t) || t.size() > maxItemLength) return false;
        into = spanOf(sheet, t);
        return true;
    };
    const auto number = [&](double& into) { return in.readNumber(into) == ItemStatus::ok; };
    double announced = 0, fieldCount = 0;
    if (!text(sheet.header[2 + textFields]) || !number(announced) || !text(sheet.header[0]) ||
        !number(fieldCount))
        return false;
    for (int f = 0; f < textFields; ++f)
        if (!text(sheet.header[2 + std::size_t(f)])) return false;
    if (!text(sheet.header[1])) return false;
    sheet.count = recordCountOf(announced);
    for (int i = 0; i < sheet.count; ++i) {
        Row& row = sheet.rows[std::size_t(i)];
        for (Span& t : row.text)
            if (!text(t)) return false;
        if (!number(row.number)) return false;
    }
    return true;
}

// The file in the sheet's bytes parsed as parseDataFile parses it, with
// `fault` set when it does not load; `slow` is the store for a file that
// cannot be read in place, made when first needed.
LoadError parseSheet(Sheet& sheet, std::unique_ptr<RecordStore>& slow, LoadFault& fault) {
    if (sheet.bytes.size() > std::numeric_limits<std::uint32_t>::max() / 2) {
        fault = {LoadProblem::fileError};
        return LoadError::fileError;  // far past any data file, and past a span
    }
    if (readInPlace(sheet)) return LoadError::none;
    if (!slow) slow = std::make_unique<RecordStore>();
    RecordStore& store = *slow;
    clearStore(store, FileName::cleared);
    const LoadError error = parseDataFile(sheet.bytes, store, &fault);
    if (error != LoadError::none) return error;
    // The texts as parsed go after the file's bytes, which stay as read.
    const auto add = [&](Span& span, const std::string& t) {
        span = {std::uint32_t(sheet.bytes.size()), std::uint32_t(t.size())};
        sheet.bytes += t;
    };
    add(sheet.header[0], store.dataTitle);
    add(sheet.header[1], store.dateLine);
    for (int f = 0; f < fieldNameCount; ++f)
        add(sheet.header[2 + std::size_t(f)], store.fieldNames[std::size_t(f)]);
    sheet.count = store.recordCount;
    for (int i = 0; i < sheet.count; ++i) {
        Row& row = sheet.rows[std::size_t(i)];
        const Record& r = store.record(i + 1);
        for (int t = 0; t < textFields; ++t) add(row.text[std::size_t(t)], r.text[std::size_t(t)]);
        row.number = r.number;
    }
    return LoadError::none;
}

// A file that loaded: its operand, and what a later read of it must find
// again.
struct LoadedFile {
    std::uint32_t operand = 0;
    std::uint32_t size = 0;  // of its bytes
    FileId id;
};

constexpr std::uint32_t noFile = std::numeric_limits<std::uint32_t>::max();

// The rows of one column by the hash of their value: an open-addressed table
// of the hashes, each with its rows chained in rowid order. The values stay in
// the files; SQLite checks every row a lookup gives it, so rows of another
// value of the same hash only cost the check.
struct ColumnIndex {
    struct Slot {
        std::uint32_t hash = 0;
        std::uint32_t first = 0, last = 0;  // rows from 1; 0 for an empty slot
    };
    std::vector<Slot> slots = std::vector<Slot>(16);
    std::size_t used = 0;
    std::vector<std::uint32_t> next;  // per row: the next row of its chain, from 1; 0 at the end

    std::size_t bytes() const {
        return slots.capacity() * sizeof(Slot) + next.capacity() * sizeof(std::uint32_t);
    }
    void add(std::uint32_t hash, std::uint32_t row) {
        if (2 * (used + 1) > slots.size()) grow();
        const std::size_t mask = slots.size() - 1;
        for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
            Slot& slot = slots[at];
            if (slot.first == 0) {
                slot = {hash, row, row};
                ++used;
                return;
            }
            if (slot.hash == hash) {
                next[slot.last - 1] = row;
                slot.last = row;
                return;
            }
        }
    }
    // The first row, from 1, of the chain of hash; 0 for none.
    std::uint32_t first(std::uint32_t hash) const {
        const std::size_t mask = slots.size() - 1;
        for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
            const Slot& slot = slots[at];
            if (slot.first == 0) return 0;
            if (slot.hash == hash) return slot.first;
        }
    }

private:
    void grow() {
        std::vector<Slot> old(slots.size() * 2);
        old.swap(slots);
        const std::size_t mask = slots.size() - 1;
        for (const Slot& s : old) {
            if (s.first == 0) continue;
            std::size_t at = s.hash & mask;
            while (slots[at].first != 0) at = (at + 1) & mask;
            slots[at] = s;
        }
    }
};

// What one table holds besides its rows: which rows a query deleted, and the
// indexes built so far, or found too large to build.
struct TableState {
    std::vector<bool> deleted;  // as far as a row was deleted
    std::vector<std::unique_ptr<ColumnIndex>> indexes;
    std::vector<bool> tooLarge;
};

}  // namespace

struct RecordTables::Data {
    std::span<const std::string> operands;  // the caller's
    std::size_t nextOperand = 0;            // the first not read yet
    std::istream* in = nullptr;
    std::ostream* err = nullptr;
    bool* allLoaded = nullptr;
    std::string standardInput;  // "-" as read, for it cannot be read again

    // Each file taken once, however named (and the operands found by name);
    // per operand the file it loaded as.
    std::optional<OperandsOnce> once;
    std::vector<std::uint32_t> loadedAs;

    std::vector<LoadedFile> files;
    // Where each file's records begin among all records; the total last.
    std::vector<std::uint32_t> firstRecord{0};
    std::array<TableState, 2> state;
    std::size_t indexBudget = std::size_t(defaultSqlMemory / 4);
    // The files a lookup's rows lie in, kept for the next lookups, for its
    // rows go from file to file: the most recently used, as many as the
    // budget holds.
    std::vector<Sheet> kept;
    std::vector<std::uint64_t> keptUse;
    std::unordered_map<std::size_t, std::size_t> keptAt;  // file -> slot of kept
    std::size_t keptMost = 0;
    std::uint64_t uses = 0;
    Sheet scratch;                      // for files read for no cursor
    std::string problem;                // why a file could not be read again
    std::unique_ptr<RecordStore> slow;  // for a file that cannot be read in place

    bool allRead() const { return nextOperand >= operands.size(); }
    const std::string& nameOf(std::size_t file) const { return operands[files[file].operand]; }
    std::size_t knownRows(Which table) const {
        return table == filesTable ? files.size() : firstRecord.back();
    }
    // The rows when every file is read: those known, and as many for each
    // file to come as the files read have on average (a full file before).
    double expectedRows(Which table) const {
        const double toCome = double(operands.size() - nextOperand);
        if (table == filesTable) return double(files.size()) + toCome;
        const double each =
            files.empty() ? double(maxRecords) : double(firstRecord.back()) / double(files.size());
        return double(firstRecord.back()) + toCome * each;
    }
    std::size_t recordsOf(std::size_t file) const {
        return firstRecord[file + 1] - firstRecord[file];
    }
    std::size_t fileOfRecord(std::size_t row) const {
        return std::size_t(std::upper_bound(firstRecord.begin(), firstRecord.end(), row) -
                           firstRecord.begin()) -
               1;
    }
    bool deleted(Which table, std::size_t row) const {
        const std::vector<bool>& d = state[table].deleted;
        return row < d.size() && d[row];
    }

    void takeOperands(std::span<const std::string> given, std::ostream& notices);
    struct Load {
        LoadError error = LoadError::none;
        std::string problem;
        FileId id;
        std::size_t size = 0;  // of the file's bytes
    };
    Load load(const std::string& operand, Sheet& into);
    bool readNext(Sheet& into);
    bool has(Which table, std::size_t row, Sheet& into);
    bool reach(std::size_t file, Sheet& sheet);
    const Sheet* keptFile(std::size_t file);
    std::size_t fileNamed(std::string_view name, Sheet& into);
    Value value(Which table, std::size_t row, std::size_t file, const Sheet& sheet, int column,
                std::string& room) const;
    const ColumnIndex* index(Which table, int column);
};

void RecordTables::Data::takeOperands(std::span<const std::string> given, std::ostream& notices) {
    operands = given;
    once.emplace(notices, operands);
    loadedAs.assign(operands.size(), noFile);
}

// The operand's file read and parsed into the sheet, as loadOperand loads
// one, into the sheet's own room.
RecordTables::Data::Load RecordTables::Data::load(const std::string& operand, Sheet& into) {
    into.file = none;
    into.count = 0;
    Load load;
    FileRead read;
    if (operand == "-") {
        read = readOperand(operand, *in, load.problem);
    } else {
        read = readRegularFile(operand, {}, std::move(into.bytes));
        // Read again the way that words what went wrong.
        if (read.error != FileError::none) read = readInputFile(operand, load.problem);
    }
    load.id = read.id;
    into.bytes = std::move(read.bytes);
    if (read.error != FileError::none) {
        into.bytes.clear();
        load.error = LoadError::fileError;
        return load;
    }
    load.size = into.bytes.size();
    LoadFault fault;
    load.error = parseSheet(into, slow, fault);
    if (load.error != LoadError::none) {
        load.problem = faultText(fault, into.bytes);
        into.count = 0;
    }
    return load;
}

// Reads the next operand's file that loads into `into`, telling on the way
// each that does not and each given again; false when none is left.
bool RecordTables::Data::readNext(Sheet& into) {
    while (nextOperand < operands.size()) {
        const auto at = std::uint32_t(nextOperand++);
        const std::string& operand = operands[at];
        if (!once->newNameAt(at)) continue;
        const Load load = this->load(operand, into);
        if (!once->newFileAt(at, load.id)) continue;
        if (load.error != LoadError::none) {
            *err << "qdl: " << visibleText(operand) << ": " << visibleText(load.problem) << "\n";
            *allLoaded = false;
            continue;
        }
        files.push_back({at, std::uint32_t(load.size), load.id});
        if (operand == "-") standardInput.assign(into.bytes, 0, load.size);
        firstRecord.push_back(firstRecord.back() + std::uint32_t(into.count));
        loadedAs[at] = std::uint32_t(files.size() - 1);
        into.file = files.size() - 1;
        return true;
    }
    return false;
}

// Whether the table has the row, reading the files up to it as needed.
bool RecordTables::Data::has(Which table, std::size_t row, Sheet& into) {
    while (knownRows(table) <= row)
        if (!readNext(into)) return false;
    return true;
}

// Puts a loaded file in the sheet: read for the first time, or again. False
// when there is no such file, or, with the words in `problem`, when the file
// is no longer the one read before (a save puts a new file in its place).
bool RecordTables::Data::reach(std::size_t file, Sheet& sheet) {
    if (sheet.file == file) return true;
    while (files.size() <= file)
        if (!readNext(sheet)) return false;
    if (sheet.file == file) return true;
    const LoadedFile& f = files[file];
    const std::string& operand = operands[f.operand];
    sheet.file = none;
    sheet.count = 0;
    bool same;
    if (operand == "-") {
        sheet.bytes = standardInput;
        LoadFault fault;
        same = parseSheet(sheet, slow, fault) == LoadError::none;
    } else {
        const Load load = this->load(operand, sheet);
        same = load.error == LoadError::none && load.size == f.size &&
               load.id.device == f.id.device && load.id.inode == f.id.inode;
    }
    if (!same || std::size_t(sheet.count) != recordsOf(file)) {
        problem = visibleText(operand) + ": changed while the query read it; run it again";
        return false;
    }
    sheet.file = file;
    return true;
}

// The file among those kept for lookups, read now if it is not; null, with
// `problem` set, when it changed.
const Sheet* RecordTables::Data::keptFile(std::size_t file) {
    ++uses;
    if (const auto at = keptAt.find(file); at != keptAt.end()) {
        keptUse[at->second] = uses;
        return &kept[at->second];
    }
    std::size_t slot = kept.size();
    if (slot < keptMost) {
        kept.emplace_back();
        keptUse.push_back(0);
    } else {
        slot = std::size_t(std::min_element(keptUse.begin(), keptUse.end()) - keptUse.begin());
        keptAt.erase(kept[slot].file);
    }
    keptUse[slot] = uses;
    if (!reach(file, kept[slot])) {
        kept[slot].file = none;
        return nullptr;
    }
    keptAt[file] = slot;
    return &kept[slot];
}

// The loaded file of that name, reading the files up to it; none when no file
// of the operands has it.
std::size_t RecordTables::Data::fileNamed(std::string_view name, Sheet& into) {
    const std::size_t first = once->firstNamed(name);  // the one read of the name
    if (first == OperandsOnce::none) return none;
    while (nextOperand <= first)
        if (!readNext(into)) break;
    return loadedAs[first] == noFile ? none : loadedAs[first];
}

// The cell of a row of the file, whose bytes are in the sheet when the cell is
// from them; a text lies in the sheet, the operands or `room`.
Value RecordTables::Data::value(Which table, std::size_t row, std::size_t file, const Sheet& sheet,
                                int column, std::string& room) const {
    const std::string& name = nameOf(file);
    Value v;
    if (column == 0) {
        v.text = name;
    } else if (table == filesTable) {
        if (column == 1) {
            const std::optional<std::string> department = departmentOf(name);
            v.null = !department;
            if (department) room = *department;
            v.text = room;
        } else if (column == 2) {
            const std::optional<int> yymm = yymmOf(name);
            v.null = !yymm;
            v.integer = yymm.value_or(0);
        } else {
            v.text = utf8Of(sheet.text(sheet.header[std::size_t(column - firstHeaderText)]), room);
        }
    } else {
        const std::size_t record = row - firstRecord[file];
        if (column == recordColumn)
            v.integer = std::int64_t(record + 1);
        else if (column == numberColumn)
            v.real = sheet.rows[record].number;
        else
            v.text = utf8Of(
                sheet.text(sheet.rows[record].text[std::size_t(column - firstRecordText)]), room);
    }
    return v;
}

// The index of the column, built by reading every file; null when it would
// take more than its budget (a scan serves then) or, with `problem` set, when
// a file changed.
const ColumnIndex* RecordTables::Data::index(Which table, int column) {
    TableState& s = state[table];
    if (s.indexes.empty()) {
        s.indexes.resize(table == filesTable ? filesColumns : recordsColumns);
        s.tooLarge.assign(s.indexes.size(), false);
    }
    const auto c = std::size_t(column);
    if (s.tooLarge[c]) return nullptr;
    if (s.indexes[c]) return s.indexes[c].get();
    auto index = std::make_unique<ColumnIndex>();
    const Kind kind = kindOf(table, column);
    std::string room;
    for (std::size_t file = 0; reach(file, scratch); ++file) {
        const std::size_t first = table == filesTable ? file : firstRecord[file];
        const std::size_t end = table == filesTable ? file + 1 : firstRecord[file + 1];
        for (std::size_t row = first; row < end; ++row) {
            index->next.push_back(0);
            const Value v = value(table, row, file, scratch, column, room);
            if (!v.null)
                index->add(hashOf(kind, v), std::uint32_t(row + 1));  // null equals nothing
        }
        if (index->bytes() > indexBudget) {
            s.tooLarge[c] = true;
            return nullptr;
        }
    }
    if (!problem.empty()) return nullptr;
    s.indexes[c] = std::move(index);
    return s.indexes[c].get();
}

namespace {

using Data = RecordTables::Data;

struct Table : sqlite3_vtab {
    Data* data;
    Which which;
};

// idxNum of a plan: a scan, the row of a rowid, or the rows of a column's
// value (lookupOf + column).
constexpr int scanAll = 0, rowidLookup = 1, lookupOf = 2;

struct Cursor : sqlite3_vtab_cursor {
    Sheet sheet;
    std::size_t row = 0;  // from 0
    std::size_t end = 0;  // past the last row; none for a scan to the last file
    bool done = false;
    std::size_t file = 0;  // the row's file, for records
    // A lookup's chain of rows; null for a scan.
    const ColumnIndex* chain = nullptr;
    std::string room;  // a text converted to UTF-8

    Table& table() const { return *static_cast<Table*>(pVtab); }
};

template <Which which>
int connectTable(sqlite3* db, void* data, int, const char* const*, sqlite3_vtab** vtab, char**) {
    const int rc = sqlite3_declare_vtab(db, declarationOf(which));
    if (rc != SQLITE_OK) return rc;
    auto* table = new Table{};
    table->data = static_cast<Data*>(data);
    table->which = which;
    *vtab = table;
    return SQLITE_OK;
}

int disconnectTable(sqlite3_vtab* vtab) {
    delete static_cast<Table*>(vtab);
    return SQLITE_OK;
}

// The rows a value of the column is expected to match, for the planner: a
// file's records, a record number's files; ten for the rest, as a value
// nobody knows yet.
double expectedMatches(const Data& data, Which table, int column) {
    const double files = std::max(data.expectedRows(filesTable), 1.0);
    const double rows = std::max(data.expectedRows(table), 1.0);
    if (column < 0 || (table == filesTable && column == 0)) return 1;
    if (table == recordsTable && column == 0) return std::max(rows / files, 1.0);
    if (table == recordsTable && column == recordColumn) return files;
    return std::min(rows, 10.0);
}

// An equality on any column or the rowid is served by a seek or an index,
// when its comparison is SQLite's plain one; SQLite still checks every row it
// gets.
int bestIndex(sqlite3_vtab* vtab, sqlite3_index_info* info) {
    const Table& table = *static_cast<Table*>(vtab);
    const double rows = table.data->expectedRows(table.which);
    int best = -1;
    double bestMatches = rows;
    for (int i = 0; i < info->nConstraint; ++i) {
        const auto& c = info->aConstraint[i];
        if (!c.usable || (c.op != SQLITE_INDEX_CONSTRAINT_EQ && c.op != SQLITE_INDEX_CONSTRAINT_IS))
            continue;
        const char* collation = sqlite3_vtab_collation(info, i);
        if (collation && sqlite3_stricmp(collation, "BINARY") != 0) continue;
        const double matches = expectedMatches(*table.data, table.which, c.iColumn);
        if (matches < bestMatches) {
            best = i;
            bestMatches = matches;
        }
    }
    if (best < 0) {
        info->idxNum = scanAll;
        info->estimatedCost = rows + 1;
        info->estimatedRows = sqlite3_int64(rows);
        return SQLITE_OK;
    }
    const int column = info->aConstraint[best].iColumn;
    info->idxNum = column < 0 ? rowidLookup : lookupOf + column;
    info->aConstraintUsage[best].argvIndex = 1;
    info->estimatedCost = bestMatches + 1;
    info->estimatedRows = sqlite3_int64(bestMatches);
    return SQLITE_OK;
}

int openCursor(sqlite3_vtab*, sqlite3_vtab_cursor** cursor) {
    try {
        *cursor = new Cursor{};
    } catch (const std::bad_alloc&) {
        return SQLITE_NOMEM;
    }
    return SQLITE_OK;
}

int closeCursor(sqlite3_vtab_cursor* cursor) {
    delete static_cast<Cursor*>(cursor);
    return SQLITE_OK;
}

// The key a value of SQL gives the column, when an equality of the two
// compares them as the same type; none when SQLite would first convert one
// (5 against a text) or never finds them equal (NULL): only a scan is sure
// to find every row then.
std::optional<Value> keyFor(Kind kind, sqlite3_value* v) {
    constexpr double exact = 9007199254740992.0;  // 2^53: doubles hold every integer up to it
    constexpr auto exactInteger = sqlite3_int64(exact);
    Value key;
    switch (sqlite3_value_type(v)) {
        case SQLITE_TEXT:
            if (kind != Kind::text) return std::nullopt;
            key.text = {reinterpret_cast<const char*>(sqlite3_value_text(v)),
                        std::size_t(sqlite3_value_bytes(v))};
            return key;
        case SQLITE_INTEGER:
            if (kind == Kind::integer) {
                key.integer = sqlite3_value_int64(v);
                return key;
            }
            if (kind == Kind::real) {
                const sqlite3_int64 i = sqlite3_value_int64(v);
                if (i < -exactInteger || i > exactInteger) return std::nullopt;
                key.real = double(i);
                return key;
            }
            return std::nullopt;
        case SQLITE_FLOAT: {
            const double d = sqlite3_value_double(v);
            if (kind == Kind::real) {
                key.real = d;
                return key;
            }
            if (kind == Kind::integer && d >= -exact && d <= exact &&
                d == double(std::int64_t(d))) {
                key.integer = std::int64_t(d);
                return key;
            }
            return std::nullopt;
        }
        default:
            return std::nullopt;
    }
}

int failWith(Table& t, const std::string& words) {
    sqlite3_free(t.zErrMsg);
    t.zErrMsg = sqlite3_mprintf("%s", words.c_str());
    return SQLITE_ERROR;
}

// Moves the cursor to the first row from its own that is there and not
// deleted, reading the files up to it; done past the last.
int settle(Cursor& c) {
    Table& t = c.table();
    Data& data = *t.data;
    for (;;) {
        if (c.row >= c.end || !data.has(t.which, c.row, c.sheet)) {
            c.done = true;
            break;
        }
        if (!data.deleted(t.which, c.row)) {
            if (t.which == recordsTable &&
                (c.row < data.firstRecord[c.file] || c.row >= data.firstRecord[c.file + 1]))
                c.file = c.row == data.firstRecord[c.file + 1] && data.recordsOf(c.file + 1) > 0
                             ? c.file + 1
                             : data.fileOfRecord(c.row);
            break;
        }
        if (c.chain) {
            const std::uint32_t next = c.chain->next[c.row];
            c.row = next ? next - 1 : c.end;
        } else {
            ++c.row;
        }
    }
    return data.problem.empty() ? SQLITE_OK : failWith(t, data.problem);
}

int filterRows(sqlite3_vtab_cursor* cursor, int idxNum, const char*, int, sqlite3_value** argv) {
    Cursor& c = *static_cast<Cursor*>(cursor);
    Table& t = c.table();
    Data& data = *t.data;
    c.chain = nullptr;
    c.row = 0;
    c.end = none;
    c.done = false;
    if (idxNum == rowidLookup) {
        if (const std::optional<Value> key = keyFor(Kind::integer, argv[0])) {
            const bool inside = key->integer >= 1;
            c.row = inside ? std::size_t(key->integer - 1) : 0;
            c.end = inside ? c.row + 1 : 0;
        }
    } else if (idxNum == lookupOf + 0) {  // the file: its row, or its records
        if (const std::optional<Value> key = keyFor(Kind::text, argv[0])) {
            const std::size_t file = data.fileNamed(key->text, c.sheet);
            if (file == none) {
                c.end = 0;
            } else if (t.which == filesTable) {
                c.row = file;
                c.end = file + 1;
            } else {
                c.row = data.firstRecord[file];
                c.end = data.firstRecord[file + 1];
            }
        }
    } else if (idxNum > lookupOf) {
        const int column = idxNum - lookupOf;
        if (const std::optional<Value> key = keyFor(kindOf(t.which, column), argv[0])) {
            try {
                if (const ColumnIndex* index = data.index(t.which, column)) {
                    const std::uint32_t first = index->first(hashOf(kindOf(t.which, column), *key));
                    c.chain = index;
                    c.row = first ? first - 1 : 0;
                    c.end = first ? none : 0;  // a chain ends at its last row
                }
            } catch (const std::bad_alloc&) {
                return SQLITE_NOMEM;
            }
            if (!data.problem.empty()) return failWith(t, data.problem);
        }
    }
    return settle(c);
}

int nextRow(sqlite3_vtab_cursor* cursor) {
    Cursor& c = *static_cast<Cursor*>(cursor);
    if (c.chain) {
        const std::uint32_t n = c.chain->next[c.row];
        c.row = n ? n - 1 : 0;
        if (!n) c.end = 0;
    } else {
        ++c.row;
    }
    return settle(c);
}

int atEnd(sqlite3_vtab_cursor* cursor) {
    return static_cast<Cursor*>(cursor)->done;
}

// The sheet holding the row's file: a scan reads each file once, into the
// cursor's own; a lookup may come back to any. Null, with the words in
// `problem`, when the file changed.
const Sheet* sheetOf(Cursor& c, Data& data, std::size_t file) {
    if (!c.chain && c.sheet.file == file) return &c.sheet;
    return c.chain ? data.keptFile(file) : data.reach(file, c.sheet) ? &c.sheet : nullptr;
}

int columnValue(sqlite3_vtab_cursor* cursor, sqlite3_context* context, int column) {
    Cursor& c = *static_cast<Cursor*>(cursor);
    Table& t = c.table();
    Data& data = *t.data;
    const std::size_t file = t.which == filesTable ? c.row : c.file;
    if (t.which == recordsTable) {  // the rows of nearly every query: no Value in between
        const std::size_t record = c.row - data.firstRecord[file];
        if (column == 0) {  // the operands stay
            const std::string& name = data.nameOf(file);
            sqlite3_result_text(context, name.data(), int(name.size()), SQLITE_STATIC);
            return SQLITE_OK;
        }
        if (column == recordColumn) {
            sqlite3_result_int64(context, sqlite3_int64(record) + 1);
            return SQLITE_OK;
        }
    }
    const Sheet* sheet = &c.sheet;
    if (fromTheFile(t.which, column)) {
        try {
            sheet = sheetOf(c, data, file);
        } catch (const std::bad_alloc&) {
            return SQLITE_NOMEM;
        }
        if (!sheet) {
            sqlite3_result_error(context, data.problem.c_str(), -1);
            return SQLITE_ERROR;
        }
        if (t.which == recordsTable) {
            const Row& row = sheet->rows[c.row - data.firstRecord[file]];
            if (column == numberColumn) {
                sqlite3_result_double(context, row.number);
            } else {  // copied, for the sheet holds another file later
                const std::string_view text =
                    utf8Of(sheet->text(row.text[std::size_t(column - firstRecordText)]), c.room);
                sqlite3_result_text(context, text.data(), int(text.size()), SQLITE_TRANSIENT);
            }
            return SQLITE_OK;
        }
    }
    const Value v = data.value(t.which, c.row, file, *sheet, column, c.room);
    if (v.null)
        sqlite3_result_null(context);
    else if (kindOf(t.which, column) == Kind::integer)
        sqlite3_result_int64(context, v.integer);
    else if (kindOf(t.which, column) == Kind::real)
        sqlite3_result_double(context, v.real);
    else  // a name stays; the rest is copied, for the sheet holds another file later
        sqlite3_result_text(context, v.text.data(), int(v.text.size()),
                            column == 0 ? SQLITE_STATIC : SQLITE_TRANSIENT);
    return SQLITE_OK;
}

int rowidOf(sqlite3_vtab_cursor* cursor, sqlite3_int64* id) {
    *id = sqlite3_int64(static_cast<Cursor*>(cursor)->row) + 1;
    return SQLITE_OK;
}

// A query may delete rows, as it could from the tables it had before; the
// rows come from files it cannot change, so nothing is added or changed.
int updateRow(sqlite3_vtab* vtab, int argc, sqlite3_value** argv, sqlite3_int64*) {
    Table& t = *static_cast<Table*>(vtab);
    if (argc != 1) {
        sqlite3_free(t.zErrMsg);
        t.zErrMsg = sqlite3_mprintf("table %s may not be modified",
                                    t.which == filesTable ? "files" : "records");
        return SQLITE_READONLY;
    }
    const sqlite3_int64 id = sqlite3_value_int64(argv[0]);
    Data& data = *t.data;
    if (id < 1 || !data.has(t.which, std::size_t(id - 1), data.scratch))
        return data.problem.empty() ? SQLITE_OK : failWith(t, data.problem);
    try {
        std::vector<bool>& deleted = data.state[t.which].deleted;
        if (deleted.size() < std::size_t(id)) deleted.resize(std::size_t(id), false);
        deleted[std::size_t(id - 1)] = true;
    } catch (const std::bad_alloc&) {
        return SQLITE_NOMEM;
    }
    return SQLITE_OK;
}

template <Which which>
constexpr sqlite3_module moduleOf() {
    sqlite3_module m{};
    m.iVersion = 1;
    m.xCreate = connectTable<which>;
    m.xConnect = connectTable<which>;
    m.xBestIndex = bestIndex;
    m.xDisconnect = disconnectTable;
    m.xDestroy = disconnectTable;
    m.xOpen = openCursor;
    m.xClose = closeCursor;
    m.xFilter = filterRows;
    m.xNext = nextRow;
    m.xEof = atEnd;
    m.xColumn = columnValue;
    m.xRowid = rowidOf;
    m.xUpdate = updateRow;
    return m;
}

constexpr sqlite3_module filesModule = moduleOf<filesTable>();
constexpr sqlite3_module recordsModule = moduleOf<recordsTable>();

}  // namespace

RecordTables::RecordTables() : data_(std::make_unique<Data>()) {}

RecordTables::~RecordTables() {
    sqlite3_close_v2(db_);
}

bool RecordTables::open(std::string& problem, std::int64_t memory) {
    // Counted, for the heap limit holds only what SQLite counts.
    configureSqlite(MemoryCount::on);
    sqlite3_hard_heap_limit64(memory);
    data_->indexBudget = std::size_t(memory / 4);
    // A kept file takes its bytes and where its texts lie, some 40 KiB when
    // full.
    data_->keptMost = std::max<std::size_t>(4, std::size_t(memory / 8) / (40u << 10));
    const auto failed = [&] {
        problem = db_ ? sqlite3_errmsg(db_) : "out of memory";
        return false;
    };
    if (sqlite3_open_v2(":memory:", &db_,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_MEMORY,
                        nullptr) != SQLITE_OK)
        return failed();
    // Past the length limit SQLite's printf() gives NULL, not an error: the
    // limit is set beyond the heap, so that a value too large for the heap
    // fails as out of memory, and a blob of zeros (which takes no memory until
    // read) is held to twice the heap.
    sqlite3_limit(db_, SQLITE_LIMIT_LENGTH,
                  int(std::min<std::int64_t>(2 * memory, std::numeric_limits<int>::max())));
    // A sort or a temporary table past SQLite's cache goes to its temporary
    // files (unlinked as soon as made), not to memory without end; a cache of
    // 1 MiB, the sorter's runs in memory with it, costs a sort of a million
    // rows no time that shows.
    if (sqlite3_create_module(db_, "qdl_files", &filesModule, data_.get()) != SQLITE_OK ||
        sqlite3_create_module(db_, "qdl_records", &recordsModule, data_.get()) != SQLITE_OK ||
        sqlite3_exec(db_,
                     "PRAGMA journal_mode=OFF; PRAGMA temp_store=FILE; PRAGMA cache_size=-1024; "
                     "CREATE VIRTUAL TABLE files USING qdl_files; "
                     "CREATE VIRTUAL TABLE records USING qdl_records",
                     nullptr, nullptr, nullptr) != SQLITE_OK)
        return failed();
    return true;
}

void RecordTables::addFiles(std::span<const std::string> operands, std::istream& in,
                            std::ostream& err, bool& allLoaded) {
    Data& data = *data_;
    data.takeOperands(operands, err);
    data.in = &in;
    data.err = &err;
    data.allLoaded = &allLoaded;
    allLoaded = true;
}

bool RecordTables::readRest(const volatile std::sig_atomic_t* stop) {
    Data& data = *data_;
    while (!data.allRead()) {
        if (stop && *stop) return false;
        data.readNext(data.scratch);
    }
    return true;
}

}  // namespace quendal::qdl
