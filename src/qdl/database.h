#pragma once
// Data files as the SQLite tables files and records: qdl sql's database in
// memory and the one export --format sqlite writes.
#include <sqlite3.h>

#include <array>
#include <filesystem>
#include <istream>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "store/record_store.h"

namespace quendal::qdl {

// A column of the tables.
struct SqlColumn {
    const char* name;
    const char* type;
};

// A table's columns in order, and its primary key: one column is declared
// with its column ("file TEXT PRIMARY KEY"), several after the columns
// ("PRIMARY KEY(file, record)").
struct SqlTable {
    const char* name;
    std::span<const SqlColumn> columns;
    const char* primaryKey;
};

// The two tables, as the database and the virtual tables of qdl sql both
// declare them: files has a row a file, its header's texts from title on;
// records a row a record.
inline constexpr SqlColumn filesSqlColumns[] = {
    {"file", "TEXT"},      {"department", "TEXT"}, {"yymm", "INTEGER"}, {"title", "TEXT"},
    {"date_line", "TEXT"}, {"name1", "TEXT"},      {"name2", "TEXT"},   {"name3", "TEXT"},
    {"name4", "TEXT"},     {"name5", "TEXT"},      {"name6", "TEXT"},   {"number_name", "TEXT"}};
inline constexpr SqlColumn recordsSqlColumns[] = {
    {"file", "TEXT"}, {"record", "INTEGER"}, {"t1", "TEXT"}, {"t2", "TEXT"},    {"t3", "TEXT"},
    {"t4", "TEXT"},   {"t5", "TEXT"},        {"t6", "TEXT"}, {"number", "REAL"}};
inline constexpr SqlTable filesSql{"files", filesSqlColumns, "file"};
inline constexpr SqlTable recordsSql{"records", recordsSqlColumns, "file, record"};

// The table's CREATE TABLE, with its key, without a semicolon.
std::string createTableSql(const SqlTable& table);
// The columns alone as a virtual table declares them: "CREATE TABLE x(...)".
std::string virtualTableSql(const SqlTable& table);

// The statements that make the tables, one a line, as sqlite3's .schema
// prints them.
extern const char* const databaseSchema;

enum class MemoryCount { off, on };
// Sets SQLite up for qdl, once, before a connection is opened: no locks
// around each connection, which qdl uses from one thread, and a count of the
// memory in use only when asked (a heap limit holds only then; the count
// costs a load some tenth of its time). The first call decides.
void configureSqlite(MemoryCount count = MemoryCount::off);

// The department of a file as named on the command line: its name's
// extension in upper case, as the program names departments; none for "-"
// or a name without one.
std::optional<std::string> departmentOf(std::string_view file);
// The four digits of a YYMM.EXT name.
std::optional<int> yymmOf(std::string_view file);

class RecordDatabase {
public:
    RecordDatabase() = default;
    RecordDatabase(const RecordDatabase&) = delete;
    RecordDatabase& operator=(const RecordDatabase&) = delete;
    ~RecordDatabase();

    // Opens the database file, or one in memory when file is empty, and makes
    // the tables. A file is written without a journal or syncs: it must be a
    // new file that is put in place only when closed whole (AtomicOutput).
    // False with SQLite's words in problem.
    bool open(const std::filesystem::path& file, std::string& problem);
    sqlite3* handle() const { return db_; }

    // Loads the operands' files (- reads one from `in`) one at a time into
    // the tables, all in one transaction. A file that does not load is told
    // on err ("qdl: FILE: problem") and left out, allLoaded then false; an
    // operand given again is read once, and said so. False, with SQLite's
    // words in problem, when the database itself fails.
    bool addFiles(const std::vector<std::string>& operands, std::istream& in, std::ostream& err,
                  bool& allLoaded, std::string& problem);

    // One loaded file's row in files and its records in records.
    bool addFile(const std::string& file, const RecordStore& store, std::string& problem);

    // Closes the database; false with SQLite's words when that fails.
    bool close(std::string& problem);

private:
    bool exec(const char* sql, std::string& problem);
    bool failed(std::string& problem) const;
    sqlite3_stmt* recordsInsert(int count);

    sqlite3* db_ = nullptr;
    sqlite3_stmt* insertFile_ = nullptr;
    // A file's records go in by one statement, in less than half the time of
    // a statement a record: the insert of n records at n, made when first
    // needed.
    std::array<sqlite3_stmt*, maxRecords + 1> insertRecords_{};
    // The UTF-8 of the texts being bound, kept for SQLite to read: the
    // files row's, and every record's of a file in one string.
    std::array<std::string, 9> fileTexts_;
    std::string recordTexts_;
};

}  // namespace quendal::qdl
