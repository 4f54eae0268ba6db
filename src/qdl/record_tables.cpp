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
std::string_view utf8Of(const std::string& cp437, std::string& room) {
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

// One file as a cursor holds it: the store it is parsed into, and which of
// the loaded files it is.
struct Sheet {
    std::unique_ptr<RecordStore> store = std::make_unique<RecordStore>();
    std::size_t file = none;
};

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

    // Each file taken once, however named, and told so as OperandsOnce tells
    // it, in a few bytes an operand: per operand the first of its name,
    // whether a repeat of that name was said (on the first), and the file it
    // loaded as; the operands by name; each file read by its identity.
    std::vector<std::uint32_t> firstNamed;
    std::vector<bool> told;
    std::vector<std::uint32_t> loadedAs;
    std::vector<std::uint32_t> byName;
    struct Seen {
        FileId id;
        std::uint32_t operand;
    };
    std::vector<Seen> seen;
    std::vector<std::uint32_t> seenSlots = std::vector<std::uint32_t>(16);  // into seen, from 1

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
    Sheet scratch;        // for files read for no cursor
    std::string problem;  // why a file could not be read again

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

    void takeOperands(std::span<const std::string> given);
    void notice(const std::string& operand, const std::string& what);
    std::uint32_t seenBefore(const FileId& id, std::uint32_t operand);
    bool readNext(Sheet& into);
    bool has(Which table, std::size_t row, Sheet& into);
    bool reach(std::size_t file, Sheet& sheet);
    const Sheet* keptFile(std::size_t file);
    std::size_t fileNamed(std::string_view name, Sheet& into);
    Value value(Which table, std::size_t row, std::size_t file, const Sheet& sheet, int column,
                std::string& room) const;
    const ColumnIndex* index(Which table, int column);
};

void RecordTables::Data::takeOperands(std::span<const std::string> given) {
    operands = given;
    const std::size_t n = operands.size();
    byName.resize(n);
    for (std::size_t i = 0; i < n; ++i) byName[i] = std::uint32_t(i);
    std::stable_sort(byName.begin(), byName.end(),
                     [&](std::uint32_t a, std::uint32_t b) { return operands[a] < operands[b]; });
    firstNamed.resize(n);
    for (std::size_t k = 0; k < n; ++k) {
        const std::uint32_t i = byName[k];
        firstNamed[i] =
            k > 0 && operands[byName[k - 1]] == operands[i] ? firstNamed[byName[k - 1]] : i;
    }
    told.assign(n, false);
    loadedAs.assign(n, noFile);
}

void RecordTables::Data::notice(const std::string& operand, const std::string& what) {
    *err << "qdl: " << visibleText(operand) << ": " << what << "; read once\n";
}

// The operand that read the file before, or noFile when none did (the file
// then noted as read by `operand`).
std::uint32_t RecordTables::Data::seenBefore(const FileId& id, std::uint32_t operand) {
    const auto hashOf = [](const FileId& f) {
        return mix(std::uint64_t(f.device) * 0x9E3779B97F4A7C15ULL ^ std::uint64_t(f.inode));
    };
    if (2 * (seen.size() + 1) > seenSlots.size()) {
        seenSlots.assign(seenSlots.size() * 2, 0);
        const std::size_t mask = seenSlots.size() - 1;
        for (std::size_t k = 0; k < seen.size(); ++k) {
            std::size_t at = hashOf(seen[k].id) & mask;
            while (seenSlots[at] != 0) at = (at + 1) & mask;
            seenSlots[at] = std::uint32_t(k + 1);
        }
    }
    const std::size_t mask = seenSlots.size() - 1;
    for (std::size_t at = hashOf(id) & mask;; at = (at + 1) & mask) {
        if (seenSlots[at] == 0) {
            seen.push_back({id, operand});
            seenSlots[at] = std::uint32_t(seen.size());
            return noFile;
        }
        const Seen& s = seen[seenSlots[at] - 1];
        if (s.id.device == id.device && s.id.inode == id.inode) return s.operand;
    }
}

// Reads the next operand's file that loads into `into`, telling on the way
// each that does not and each given again; false when none is left.
bool RecordTables::Data::readNext(Sheet& into) {
    while (nextOperand < operands.size()) {
        const auto at = std::uint32_t(nextOperand++);
        const std::string& operand = operands[at];
        if (const std::uint32_t first = firstNamed[at]; first != at) {
            if (!told[first]) notice(operand, "given more than once");
            told[first] = true;
            continue;
        }
        into.file = none;
        clearStore(*into.store, false);
        FileLoad load = loadOperand(operand, *in, *into.store);
        if (load.id.known()) {
            if (const std::uint32_t before = seenBefore(load.id, at); before != noFile) {
                if (!told[at]) notice(operand, "the same file as " + visibleText(operands[before]));
                told[at] = true;
                continue;
            }
        }
        if (load.error != LoadError::none) {
            *err << "qdl: " << visibleText(operand) << ": " << visibleText(load.problem) << "\n";
            *allLoaded = false;
            continue;
        }
        files.push_back({at, std::uint32_t(load.bytes.size()), load.id});
        if (operand == "-") standardInput = std::move(load.bytes);
        firstRecord.push_back(firstRecord.back() + std::uint32_t(into.store->recordCount));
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
    clearStore(*sheet.store, false);
    bool same;
    if (operand == "-") {
        same = parseDataFile(standardInput, *sheet.store) == LoadError::none;
    } else {
        const FileLoad load = loadDataFileAt(operand, *sheet.store);
        same = load.error == LoadError::none && load.bytes.size() == f.size &&
               load.id.device == f.id.device && load.id.inode == f.id.inode;
    }
    if (!same || std::size_t(sheet.store->recordCount) != recordsOf(file)) {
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
    const auto at = std::lower_bound(
        byName.begin(), byName.end(), name,
        [&](std::uint32_t i, std::string_view n) { return std::string_view(operands[i]) < n; });
    if (at == byName.end() || operands[*at] != name) return none;
    const std::uint32_t first = *at;  // the first of the name: the one read
    while (nextOperand <= first)
        if (!readNext(into)) break;
    return loadedAs[first] == noFile ? none : loadedAs[first];
}

// The cell of a row of the file, whose bytes are in the sheet when the cell is
// from them; a text lies in the sheet, the operands or `room`.
Value RecordTables::Data::value(Which table, std::size_t row, std::size_t file, const Sheet& sheet,
                                int column, std::string& room) const {
    const std::string& name = nameOf(file);
    const RecordStore& store = *sheet.store;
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
            const int text = column - firstHeaderText;
            v.text = utf8Of(text == 0   ? store.dataTitle
                            : text == 1 ? store.dateLine
                                        : store.fieldNames[std::size_t(text - 2)],
                            room);
        }
    } else {
        const std::size_t record = row - firstRecord[file];
        if (column == recordColumn)
            v.integer = std::int64_t(record + 1);
        else if (column == numberColumn)
            v.real = store.record(int(record + 1)).number;
        else
            v.text = utf8Of(
                store.record(int(record + 1)).text[std::size_t(column - firstRecordText)], room);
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
                if (i < -exact || i > exact) return std::nullopt;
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

int columnValue(sqlite3_vtab_cursor* cursor, sqlite3_context* context, int column) {
    Cursor& c = *static_cast<Cursor*>(cursor);
    Table& t = c.table();
    Data& data = *t.data;
    const std::size_t file = t.which == filesTable ? c.row : c.file;
    const Sheet* sheet = &c.sheet;
    if (fromTheFile(t.which, column)) {
        try {
            // A scan reads each file once; a lookup may come back to any.
            sheet = c.chain ? data.keptFile(file) : data.reach(file, c.sheet) ? &c.sheet : nullptr;
        } catch (const std::bad_alloc&) {
            return SQLITE_NOMEM;
        }
        if (!sheet) {
            sqlite3_result_error(context, data.problem.c_str(), -1);
            return SQLITE_ERROR;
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
    *id = sqlite3_int64(static_cast<Cursor*>(cursor)->row + 1);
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
    configureSqlite(true);
    sqlite3_hard_heap_limit64(memory);
    data_->indexBudget = std::size_t(memory / 4);
    // A kept file takes its store and its texts, some 40 KiB when full.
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
    data.takeOperands(operands);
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
