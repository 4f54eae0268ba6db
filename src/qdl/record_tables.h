#pragma once
// qdl sql's tables: the data files held in memory and shown to SQLite as the
// virtual tables files and records, with the columns, values and types of
// the real tables RecordDatabase makes, so that a query cannot tell them
// apart but nothing is copied into SQLite's b-trees. Rows can be deleted,
// not inserted or changed.
#include <sqlite3.h>

#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace quendal::qdl {

class RecordTables {
public:
    RecordTables();
    RecordTables(const RecordTables&) = delete;
    RecordTables& operator=(const RecordTables&) = delete;
    ~RecordTables();

    // Opens a database in memory holding the two tables, over no file yet.
    // False with SQLite's words in problem.
    bool open(std::string& problem);
    sqlite3* handle() const { return db_; }

    // Loads the operands' files (- reads one from `in`), as
    // RecordDatabase::addFiles does: a file that does not load is told on
    // err ("qdl: FILE: problem") and left out, allLoaded then false; an
    // operand given again is read once, and said so.
    void addFiles(const std::vector<std::string>& operands, std::istream& in, std::ostream& err,
                  bool& allLoaded);

    // The parsed files and the tables' state; its own header would only
    // serve the module.
    struct Data;

private:
    std::unique_ptr<Data> data_;
    sqlite3* db_ = nullptr;
};

}  // namespace quendal::qdl
