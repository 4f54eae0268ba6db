#pragma once
// Data files as the SQLite tables files and records: qdl sql's database in
// memory and the one export --format sqlite writes.
#include <sqlite3.h>

#include <array>
#include <filesystem>
#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "store/record_store.h"

namespace quendal::qdl {

// The statements that make the tables, one a line, as sqlite3's .schema
// prints them.
extern const char* const databaseSchema;

// Sets SQLite up for qdl, once, before a connection is opened: no locks
// around each connection, which qdl uses from one thread, and a count of the
// memory in use only when countMemory (a heap limit holds only then; the
// count costs a load some tenth of its time). The first call decides.
void configureSqlite(bool countMemory = false);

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
