#pragma once
// qdl sql's tables: the data files shown to SQLite as the virtual tables
// files and records, with the columns, values and types of the real tables
// RecordDatabase makes, so that a query cannot tell them apart but nothing
// is copied into SQLite's b-trees. The files are read as SQLite's scans reach
// them, one at a time for each cursor: only the list of files and what each
// holds (its record count, which of its rows a query deleted) stays in
// memory, whatever their number, beside the indexes and the files kept for
// lookups, each within its share of the memory given. Rows can be deleted,
// not inserted or changed.
#include <sqlite3.h>

#include <csignal>
#include <cstdint>
#include <istream>
#include <memory>
#include <ostream>
#include <span>
#include <string>
#include <vector>

namespace quendal::qdl {

// SQLite's heap when --memory does not say: its page cache, its sorter and
// every value a query makes.
inline constexpr std::int64_t defaultSqlMemory = std::int64_t(256) << 20;

class RecordTables {
public:
    RecordTables();
    RecordTables(const RecordTables&) = delete;
    RecordTables& operator=(const RecordTables&) = delete;
    ~RecordTables();

    // Opens a database in memory holding the two tables, over no file yet.
    // SQLite's heap is held to `memory` bytes (for the whole process; a
    // limit only where SQLite counts its memory, see configureSqlite), the
    // longest text or blob to twice it, a column's index of the tables to a
    // quarter of it and the files kept for lookups to an eighth. Sorts and
    // temporary tables larger than SQLite's cache go to its own temporary
    // files, made and removed at once. False with SQLite's words in problem.
    bool open(std::string& problem, std::int64_t memory = defaultSqlMemory);
    sqlite3* handle() const { return db_; }

    // Takes the operands' files (- reads one from `in`), as
    // RecordDatabase::addFiles does, but reads each only when a query reaches
    // it, in the operands' order: a file that does not load is told on err
    // ("qdl: FILE: problem") and left out, allLoaded then false; an operand
    // given again is read once, and said so. `in`, `err` and `allLoaded` are
    // used until the tables go, and so are the operands (a few bytes more
    // for each is all the tables keep of it); allLoaded is true until a file
    // fails. Once only.
    void addFiles(std::span<const std::string> operands, std::istream& in, std::ostream& err,
                  bool& allLoaded);

    // Reads the files no query has reached yet, so that each that does not
    // load is told. False, with nothing more read, once `stop` is set.
    bool readRest(const volatile std::sig_atomic_t* stop = nullptr);

    // The parsed files and the tables' state; its own header would only
    // serve the module.
    struct Data;

private:
    std::unique_ptr<Data> data_;
    sqlite3* db_ = nullptr;
};

}  // namespace quendal::qdl
