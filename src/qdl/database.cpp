/*
 * Writes loaded record stores into two SQLite tables, with one row for each file and one for each
 * record. The CREATE TABLE texts, the virtual table declarations and the number of parameters in
 * the inserts are all built from the column lists in the header, so the column order there must
 * match the order of the binds here. A database is opened first, which makes the tables and
 * prepares the file insert, then filled inside one transaction, then closed. Texts are converted
 * to UTF-8 in member strings that SQLite reads in place, so those strings must stay unchanged
 * until their insert has run.
 */
#include "qdl/database.h"

#include "qdl/load.h"
#include "qdl/text.h"
#include "store/data_file.h"

namespace quendal::qdl {

namespace {

enum class Key { declared, leftOut };

// A comma in primaryKey decides where the key goes: "file" matches one column and is declared
// beside it, while "file, record" matches no single column name and follows the columns as a
// clause of its own.
std::string tableSql(const SqlTable& table, std::string_view name, Key key) {
    const std::string_view primaryKey = table.primaryKey;
    const bool oneColumnKey = primaryKey.find(',') == std::string_view::npos;
    std::string sql = "CREATE TABLE ";
    sql += name;
    sql += '(';
    for (const SqlColumn& column : table.columns) {
        // The first column is told by its address, so a comma goes before every column but that
        // one.
        if (&column != table.columns.data()) sql += ", ";
        sql += column.name;
        sql += ' ';
        sql += column.type;
        if (key == Key::declared && oneColumnKey && primaryKey == column.name)
            sql += " PRIMARY KEY";
    }
    if (key == Key::declared && !oneColumnKey) {
        sql += ", PRIMARY KEY(";
        sql += primaryKey;
        sql += ')';
    }
    sql += ')';
    return sql;
}

const std::string& schemaText() {
    static const std::string text =
        createTableSql(filesSql) + ";\n" + createTableSql(recordsSql) + ";\n";
    return text;
}

}  // namespace

std::string createTableSql(const SqlTable& table) {
    return tableSql(table, table.name, Key::declared);
}

std::string virtualTableSql(const SqlTable& table) {
    return tableSql(table, "x", Key::leftOut);
}

// Points into the static string of schemaText, which is not changed once built, so the pointer
// stays good.
const char* const databaseSchema = schemaText().c_str();

namespace {

std::string_view baseName(std::string_view file) {
    const std::size_t slash = file.rfind('/');
    return slash == std::string_view::npos ? file : file.substr(slash + 1);
}

}  // namespace

std::optional<std::string> departmentOf(std::string_view file) {
    // The directory is cut off first, so a dot in a directory's name is not taken for an
    // extension: "a.b/2403.xyz" gives "XYZ" and "a.b/data" gives none.
    const std::string_view name = baseName(file);
    const std::size_t dot = name.rfind('.');
    // ".profile" is a name, not an extension.
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == name.size()) return std::nullopt;
    std::string ext(name.substr(dot + 1));
    for (char& c : ext)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return ext;
}

// The size is tested before name[4] is read. The result is a plain number, so leading zeros go:
// "0305.ABC" runs through 0, 3, 30 and gives 305.
std::optional<int> yymmOf(std::string_view file) {
    const std::string_view name = baseName(file);
    if (name.size() < 6 || name[4] != '.' || name.find('.', 5) != std::string_view::npos)
        return std::nullopt;
    int n = 0;
    for (int i = 0; i < 4; ++i) {
        if (name[i] < '0' || name[i] > '9') return std::nullopt;
        n = n * 10 + (name[i] - '0');
    }
    return n;
}

RecordDatabase::~RecordDatabase() {
    std::string ignored;
    close(ignored);
}

// Always returns false, so that a caller can fail and fill problem in one return. SQLite leaves no
// handle to ask only when it could not allocate one.
bool RecordDatabase::failed(std::string& problem) const {
    problem = db_ ? sqlite3_errmsg(db_) : "out of memory";
    return false;
}

bool RecordDatabase::exec(const char* sql, std::string& problem) {
    return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK || failed(problem);
}

void configureSqlite(MemoryCount count) {
    // Before SQLite's first use only, else it refuses and nothing changes.
    // The count and the locks cost a load some tenth of its time.
    static const bool configured = [count] {
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, count == MemoryCount::on ? 1 : 0);
        sqlite3_config(SQLITE_CONFIG_MULTITHREAD);
        return true;
    }();
    (void)configured;
}

bool RecordDatabase::open(const std::filesystem::path& file, std::string& problem) {
    // Asks for no memory count, so a caller that wants one must call configureSqlite itself before
    // the first open.
    configureSqlite();
    const bool inMemory = file.empty();
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW |
                      (inMemory ? SQLITE_OPEN_MEMORY : 0);
    // A failed open usually still leaves a handle in db_: failed reads the message from it, and
    // close releases it.
    if (sqlite3_open_v2(inMemory ? ":memory:" : file.c_str(), &db_, flags, nullptr) != SQLITE_OK)
        return failed(problem);
    // The file is new and goes in place only once closed whole, so a crash
    // can only lose a file nobody sees: no journal to roll back with, no
    // syncs (AtomicOutput syncs it once at the end).
    if (!exec(inMemory ? "PRAGMA journal_mode=OFF; PRAGMA temp_store=MEMORY"
                       : "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; "
                         "PRAGMA locking_mode=EXCLUSIVE; PRAGMA temp_store=MEMORY",
              problem) ||
        !exec(databaseSchema, problem))
        return false;
    // One parameter for each column of files. This is prepared after the schema has run, as SQLite
    // checks that the table exists.
    std::string fileRow = "INSERT INTO files VALUES(?";
    for (std::size_t c = 1; c < filesSql.columns.size(); ++c) fileRow += ",?";
    fileRow += ')';
    if (sqlite3_prepare_v3(db_, fileRow.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &insertFile_,
                           nullptr) != SQLITE_OK)
        return failed(problem);
    return true;
}

bool RecordDatabase::addFiles(const std::vector<std::string>& operands, std::istream& in,
                              std::ostream& err, bool& allLoaded, std::string& problem) {
    if (!exec("BEGIN", problem)) return false;
    // Nothing to roll back to without a journal: on a failure the caller
    // drops the whole database.
    if (!loadEachOperandOnce(operands, in, err, allLoaded,
                             [&](const std::string& file, const RecordStore& store) {
                                 return addFile(file, store, problem);
                             }))
        return false;
    return exec("COMMIT", problem);
}

namespace {

// SQLite keeps the pointer and makes no copy, so text must live unchanged until the statement has
// been stepped and its bindings cleared. Columns count from 1.
void bindText(sqlite3_stmt* statement, int column, const std::string& text) {
    sqlite3_bind_text(statement, column, text.data(), int(text.size()), SQLITE_STATIC);
}

// Steps an insert and makes it ready for the next row.
bool insert(sqlite3_stmt* statement) {
    const int rc = sqlite3_step(statement);
    // A stepped statement takes no new bindings until it is reset, so this is done after a failure
    // too.
    sqlite3_reset(statement);
    return rc == SQLITE_DONE;
}

}  // namespace

bool RecordDatabase::addFile(const std::string& file, const RecordStore& store,
                             std::string& problem) {
    // Each text of the row has its own slot, as a shared one would be overwritten while still
    // bound. Slots 0 and 1 hold the title and date line, the field names follow from 2.
    const auto utf8 = [this](std::size_t slot, std::string_view cp437) -> const std::string& {
        fileTexts_[slot].clear();
        appendCp437AsUtf8(fileTexts_[slot], cp437);
        return fileTexts_[slot];
    };

    bindText(insertFile_, 1, file);
    const std::optional<std::string> department = departmentOf(file);
    if (department)
        sqlite3_bind_text(insertFile_, 2, department->data(), int(department->size()),
                          SQLITE_TRANSIENT);
    else
        sqlite3_bind_null(insertFile_, 2);
    if (const std::optional<int> yymm = yymmOf(file))
        sqlite3_bind_int(insertFile_, 3, *yymm);
    else
        sqlite3_bind_null(insertFile_, 3);
    bindText(insertFile_, 4, utf8(0, store.dataTitle));
    bindText(insertFile_, 5, utf8(1, store.dateLine));
    for (int f = 0; f < fieldNameCount; ++f)
        bindText(insertFile_, 6 + f, utf8(std::size_t(f) + 2, store.fieldNames[std::size_t(f)]));
    const bool fileAdded = insert(insertFile_);
    // Drops the pointers to the caller's file name and to fileTexts_, which the next file
    // overwrites.
    sqlite3_clear_bindings(insertFile_);
    if (!fileAdded) return failed(problem);

    // With no records the insert would have nothing after VALUES, which is no valid SQL.
    if (store.recordCount == 0) return true;
    sqlite3_stmt* rows = recordsInsert(store.recordCount);
    if (!rows) return failed(problem);
    // Every text of the file converted first, then bound where it lies.
    recordTexts_.clear();
    // Offsets, not pointers, since the string may move as it grows. Text k runs from starts[k] to
    // starts[k + 1], hence the one extra entry: "AB", "" and "C" give 0, 2, 2, 3.
    std::array<std::size_t, maxRecords * textFields + 1> starts{};
    std::size_t k = 0;
    for (int i = 1; i <= store.recordCount; ++i)
        for (const std::string& t : store.record(i).text) {
            starts[k++] = recordTexts_.size();
            appendCp437AsUtf8(recordTexts_, t);
        }
    starts[k] = recordTexts_.size();
    bindText(rows, 1, file);
    k = 0;
    // Parameter 1 is the file, shared by all rows. The order from 2 on must be that of
    // recordsInsert: record 1 takes 2 to 8, six texts and the number, and record 2 takes 9 to 15.
    int column = 2;
    for (int i = 1; i <= store.recordCount; ++i) {
        for (int t = 0; t < textFields; ++t, ++k)
            sqlite3_bind_text(rows, column++, recordTexts_.data() + starts[k],
                              int(starts[k + 1] - starts[k]), SQLITE_STATIC);
        sqlite3_bind_double(rows, column++, store.record(i).number);
    }
    const bool added = insert(rows);
    sqlite3_clear_bindings(rows);
    return added || failed(problem);
}

sqlite3_stmt* RecordDatabase::recordsInsert(int count) {
    // A reference into the array, so that preparing fills the slot itself. The count must lie
    // between 1 and maxRecords.
    sqlite3_stmt*& statement = insertRecords_[std::size_t(count)];
    if (statement) return statement;
    // One statement for a whole file: ?1 the file, the record numbers
    // written in, a parameter for each other column of a record.
    constexpr int perRecord = int(std::size(recordsSqlColumns)) - 2;
    std::string sql = "INSERT INTO records VALUES";
    int p = 2;
    for (int i = 1; i <= count; ++i, p += perRecord) {
        sql += i == 1 ? "(?1," : ",(?1,";
        sql += std::to_string(i);
        // For two records the text becomes VALUES(?1,1,?2,...,?8),(?1,2,?9,...,?15).
        for (int q = 0; q < perRecord; ++q) sql += ",?" + std::to_string(p + q);
        sql += ')';
    }
    if (sqlite3_prepare_v3(db_, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) !=
        SQLITE_OK)
        statement = nullptr;
    return statement;
}

// Statements are finalized before the connection is closed. Every pointer is set to null, so a
// second call, such as the destructor's after an explicit close, does nothing and returns true.
bool RecordDatabase::close(std::string& problem) {
    sqlite3_finalize(insertFile_);
    insertFile_ = nullptr;
    for (sqlite3_stmt*& s : insertRecords_) {
        sqlite3_finalize(s);
        s = nullptr;
    }
    if (!db_) return true;
    // A caller's statement still open keeps the connection until it is
    // finalized.
    const bool closed = sqlite3_close_v2(db_) == SQLITE_OK;
    if (!closed) problem = sqlite3_errmsg(db_);
    db_ = nullptr;
    return closed;
}

}  // namespace quendal::qdl
