#include "qdl/record_tables.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <string_view>

#include "qdl/database.h"
#include "qdl/load.h"
#include "qdl/text.h"
#include "store/record_store.h"

namespace quendal::qdl {

namespace {

// The header's texts as the files table has them, title first.
constexpr int headerTexts = 2 + fieldNameCount;

// One loaded file. Its texts, UTF-8, lie in one string, each after its
// length: the header's, then every record's six; a record is found by where
// its texts begin.
struct LoadedFile {
    std::string name;  // as given
    std::optional<std::string> department;
    std::optional<int> yymm;
    std::string texts;
    std::vector<std::uint32_t> recordAt;
    std::vector<double> numbers;
};

void appendLength(std::string& out, std::size_t n) {
    for (; n >= 0x80; n >>= 7) out += char(0x80 | (n & 0x7F));
    out += char(n);
}

// The text at `at`, and `at` moved past it.
std::string_view nextText(const std::string& texts, std::size_t& at) {
    std::size_t n = 0;
    for (int shift = 0;; shift += 7) {
        const auto byte = std::uint8_t(texts[at++]);
        n |= std::size_t(byte & 0x7F) << shift;
        if (byte < 0x80) break;
    }
    const std::string_view text(texts.data() + at, n);
    at += n;
    return text;
}

std::string_view nthText(const std::string& texts, std::size_t at, int n) {
    for (; n > 0; --n) nextText(texts, at);
    return nextText(texts, at);
}

enum class Kind { text, integer, real };

// A cell as the tables give it; null only for department and yymm.
struct Value {
    bool null = false;
    std::int64_t integer = 0;
    double real = 0;
    std::string_view text;
};

bool operator==(const Value& a, const Value& b) {
    return a.null == b.null && a.integer == b.integer && a.real == b.real && a.text == b.text;
}

enum Which { filesTable, recordsTable };

// The columns as RecordDatabase declares them; the files table's texts are
// the header's, from title on.
constexpr const char* filesDeclaration =
    "CREATE TABLE x(file TEXT, department TEXT, yymm INTEGER, title TEXT, date_line TEXT, "
    "name1 TEXT, name2 TEXT, name3 TEXT, name4 TEXT, name5 TEXT, name6 TEXT, number_name TEXT)";
constexpr const char* recordsDeclaration =
    "CREATE TABLE x(file TEXT, record INTEGER, t1 TEXT, t2 TEXT, t3 TEXT, t4 TEXT, t5 TEXT, "
    "t6 TEXT, number REAL)";
constexpr int filesColumns = 3 + headerTexts;
constexpr int recordsColumns = 3 + textFields;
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

// Every row of one column by value: an open-addressed table of the distinct
// values, each with its rows chained in rowid order, so that a lookup walks
// only the rows that match.
struct ColumnIndex {
    struct Slot {
        std::uint32_t hash = 0;
        std::uint32_t first = 0, last = 0;  // rows from 1; 0 for an empty slot
    };
    std::vector<Slot> slots;
    std::vector<std::uint32_t> next;  // per row: the next row of its value, from 1; 0 at the end
};

// What one table holds besides its rows: which rows a query deleted, and the
// indexes built so far.
struct TableState {
    std::vector<bool> deleted;  // empty until a row is deleted
    std::vector<std::unique_ptr<ColumnIndex>> indexes;
};

}  // namespace

struct RecordTables::Data {
    std::vector<LoadedFile> files;
    // Where each file's records begin among all records; the total last.
    std::vector<std::uint32_t> firstRecord{0};
    std::array<TableState, 2> state;

    std::size_t rows(Which table) const {
        return table == filesTable ? files.size() : firstRecord.back();
    }
    bool deleted(Which table, std::size_t row) const {
        const std::vector<bool>& d = state[table].deleted;
        return !d.empty() && d[row];
    }
    std::size_t fileOfRecord(std::size_t row) const {
        return std::size_t(std::upper_bound(firstRecord.begin(), firstRecord.end(), row) -
                           firstRecord.begin()) -
               1;
    }
    Value value(Which table, std::size_t row, std::size_t file, int column) const;
    Value value(Which table, std::size_t row, int column) const {
        return value(table, row, table == filesTable ? row : fileOfRecord(row), column);
    }
    const ColumnIndex& index(Which table, int column);
    // The first row, from 1, whose column holds key; 0 for none.
    std::uint32_t lookup(Which table, int column, const Value& key);
};

Value RecordTables::Data::value(Which table, std::size_t row, std::size_t file, int column) const {
    const LoadedFile& f = files[file];
    Value v;
    if (column == 0) {
        v.text = f.name;
    } else if (table == filesTable) {
        if (column == 1) {
            v.null = !f.department;
            if (f.department) v.text = *f.department;
        } else if (column == 2) {
            v.null = !f.yymm;
            v.integer = f.yymm.value_or(0);
        } else {
            v.text = nthText(f.texts, 0, column - firstHeaderText);
        }
    } else {
        const std::size_t record = row - firstRecord[file];
        if (column == recordColumn)
            v.integer = std::int64_t(record + 1);
        else if (column == numberColumn)
            v.real = f.numbers[record];
        else
            v.text = nthText(f.texts, f.recordAt[record], column - firstRecordText);
    }
    return v;
}

const ColumnIndex& RecordTables::Data::index(Which table, int column) {
    auto& indexes = state[table].indexes;
    if (indexes.empty()) indexes.resize(table == filesTable ? filesColumns : recordsColumns);
    std::unique_ptr<ColumnIndex>& built = indexes[std::size_t(column)];
    if (built) return *built;
    built = std::make_unique<ColumnIndex>();
    ColumnIndex& index = *built;
    const std::size_t n = rows(table);
    std::size_t size = 16;
    while (size < 2 * n) size *= 2;
    const std::size_t mask = size - 1;
    index.slots.resize(size);
    index.next.assign(n, 0);
    const Kind kind = kindOf(table, column);
    std::size_t file = 0;
    for (std::size_t row = 0; row < n; ++row) {
        if (table == recordsTable)
            while (row >= firstRecord[file + 1]) ++file;
        const Value v = value(table, row, table == filesTable ? row : file, column);
        if (v.null) continue;  // equal to nothing
        const std::uint32_t hash = hashOf(kind, v);
        std::size_t at = hash & mask;
        for (;; at = (at + 1) & mask) {
            ColumnIndex::Slot& slot = index.slots[at];
            if (slot.first == 0) {
                slot = {hash, std::uint32_t(row + 1), std::uint32_t(row + 1)};
                break;
            }
            if (slot.hash == hash && value(table, slot.first - 1, column) == v) {
                index.next[slot.last - 1] = std::uint32_t(row + 1);
                slot.last = std::uint32_t(row + 1);
                break;
            }
        }
    }
    return index;
}

std::uint32_t RecordTables::Data::lookup(Which table, int column, const Value& key) {
    const ColumnIndex& index = this->index(table, column);
    const std::uint32_t hash = hashOf(kindOf(table, column), key);
    const std::size_t mask = index.slots.size() - 1;
    for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
        const ColumnIndex::Slot& slot = index.slots[at];
        if (slot.first == 0) return 0;
        if (slot.hash == hash && value(table, slot.first - 1, column) == key) return slot.first;
    }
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
    std::size_t row = 0;   // from 0
    std::size_t file = 0;  // the row's file, for records
    std::size_t end = 0;   // past the last row of a scan
    // A lookup's chain of rows; null for a scan.
    const ColumnIndex* chain = nullptr;

    Table& table() const { return *static_cast<Table*>(pVtab); }
};

template <Which which>
int connectTable(sqlite3* db, void* data, int, const char* const*, sqlite3_vtab** vtab, char**) {
    const int rc =
        sqlite3_declare_vtab(db, which == filesTable ? filesDeclaration : recordsDeclaration);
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
    const double files = double(std::max<std::size_t>(data.files.size(), 1));
    const double rows = double(std::max<std::size_t>(data.rows(table), 1));
    if (column < 0 || (table == filesTable && column == 0)) return 1;
    if (table == recordsTable && column == 0) return std::max(rows / files, 1.0);
    if (table == recordsTable && column == recordColumn) return files;
    return std::min(rows, 10.0);
}

// An equality on any column or the rowid is served by an index, when its
// comparison is SQLite's plain one; SQLite still checks every row it gets.
int bestIndex(sqlite3_vtab* vtab, sqlite3_index_info* info) {
    const Table& table = *static_cast<Table*>(vtab);
    const double rows = double(table.data->rows(table.which));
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
    *cursor = new Cursor{};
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

// Moves the cursor past rows deleted, keeping its file in step.
void settle(Cursor& c) {
    const Table& t = c.table();
    for (;;) {
        if (c.chain) {
            if (c.row == c.end) return;
        } else if (c.row >= c.end) {
            return;
        }
        if (!t.data->deleted(t.which, c.row)) break;
        if (c.chain) {
            const std::uint32_t next = c.chain->next[c.row];
            c.row = next ? next - 1 : c.end;
        } else {
            ++c.row;
        }
    }
    if (t.which == recordsTable) {
        const auto& first = t.data->firstRecord;
        if (c.chain || c.row >= first[c.file + 1] || c.row < first[c.file])
            c.file = t.data->fileOfRecord(c.row);
    }
}

int filterRows(sqlite3_vtab_cursor* cursor, int idxNum, const char*, int, sqlite3_value** argv) {
    Cursor& c = *static_cast<Cursor*>(cursor);
    Table& t = c.table();
    const std::size_t rows = t.data->rows(t.which);
    c.chain = nullptr;
    c.row = 0;
    c.file = 0;
    c.end = rows;
    if (idxNum == rowidLookup) {
        if (const std::optional<Value> key = keyFor(Kind::integer, argv[0])) {
            const bool inside = key->integer >= 1 && std::uint64_t(key->integer) <= rows;
            c.row = inside ? std::size_t(key->integer - 1) : rows;
            c.end = inside ? c.row + 1 : rows;
        }
    } else if (idxNum >= lookupOf) {
        const int column = idxNum - lookupOf;
        if (const std::optional<Value> key = keyFor(kindOf(t.which, column), argv[0])) {
            try {
                const std::uint32_t first = t.data->lookup(t.which, column, *key);
                c.chain = &t.data->index(t.which, column);
                c.end = rows;  // a chain ends there
                c.row = first ? first - 1 : rows;
            } catch (const std::bad_alloc&) {
                return SQLITE_NOMEM;
            }
        }
    }
    settle(c);
    return SQLITE_OK;
}

int nextRow(sqlite3_vtab_cursor* cursor) {
    Cursor& c = *static_cast<Cursor*>(cursor);
    if (c.chain) {
        const std::uint32_t n = c.chain->next[c.row];
        c.row = n ? n - 1 : c.end;
    } else {
        ++c.row;
    }
    settle(c);
    return SQLITE_OK;
}

int atEnd(sqlite3_vtab_cursor* cursor) {
    const Cursor& c = *static_cast<Cursor*>(cursor);
    return c.row >= c.end;
}

void resultText(sqlite3_context* context, std::string_view text) {
    // The rows outlive every statement: SQLite may point at them.
    sqlite3_result_text(context, text.data(), int(text.size()), SQLITE_STATIC);
}

int columnValue(sqlite3_vtab_cursor* cursor, sqlite3_context* context, int column) {
    const Cursor& c = *static_cast<Cursor*>(cursor);
    const Table& t = c.table();
    const Value v = t.data->value(t.which, c.row, t.which == filesTable ? c.row : c.file, column);
    if (v.null)
        sqlite3_result_null(context);
    else if (kindOf(t.which, column) == Kind::integer)
        sqlite3_result_int64(context, v.integer);
    else if (kindOf(t.which, column) == Kind::real)
        sqlite3_result_double(context, v.real);
    else
        resultText(context, v.text);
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
    const std::size_t rows = t.data->rows(t.which);
    if (id < 1 || std::uint64_t(id) > rows) return SQLITE_OK;
    std::vector<bool>& deleted = t.data->state[t.which].deleted;
    if (deleted.empty()) deleted.assign(rows, false);
    deleted[std::size_t(id - 1)] = true;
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
    // Closed before the rows go: SQLite's values may point into them.
    sqlite3_close_v2(db_);
}

bool RecordTables::open(std::string& problem) {
    configureSqlite();
    const auto failed = [&] {
        problem = db_ ? sqlite3_errmsg(db_) : "out of memory";
        return false;
    };
    if (sqlite3_open_v2(":memory:", &db_,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_MEMORY,
                        nullptr) != SQLITE_OK)
        return failed();
    if (sqlite3_create_module(db_, "qdl_files", &filesModule, data_.get()) != SQLITE_OK ||
        sqlite3_create_module(db_, "qdl_records", &recordsModule, data_.get()) != SQLITE_OK ||
        sqlite3_exec(db_,
                     "PRAGMA journal_mode=OFF; PRAGMA temp_store=MEMORY; "
                     "CREATE VIRTUAL TABLE files USING qdl_files; "
                     "CREATE VIRTUAL TABLE records USING qdl_records",
                     nullptr, nullptr, nullptr) != SQLITE_OK)
        return failed();
    return true;
}

void RecordTables::addFiles(const std::vector<std::string>& operands, std::istream& in,
                            std::ostream& err, bool& allLoaded) {
    std::string texts, utf8;
    const auto add = [&](std::string_view cp437) {
        utf8.clear();
        appendCp437AsUtf8(utf8, cp437);
        appendLength(texts, utf8.size());
        texts += utf8;
    };
    loadEachOperandOnce(operands, in, err, allLoaded, [&](const std::string& name,
                                                          const RecordStore& store) {
        LoadedFile& file = data_->files.emplace_back();
        file.name = name;
        file.department = departmentOf(name);
        file.yymm = yymmOf(name);
        texts.clear();
        add(store.dataTitle);
        add(store.dateLine);
        for (const std::string& n : store.fieldNames) add(n);
        const auto count = std::size_t(store.recordCount);
        file.recordAt.resize(count);
        file.numbers.resize(count);
        for (std::size_t i = 0; i < count; ++i) {
            const Record& r = store.record(int(i + 1));
            file.recordAt[i] = std::uint32_t(texts.size());
            for (const std::string& t : r.text) add(t);
            file.numbers[i] = r.number;
        }
        file.texts = texts;  // no room to spare
        data_->firstRecord.push_back(data_->firstRecord.back() + std::uint32_t(count));
        return true;
    });
}

}  // namespace quendal::qdl
