#pragma once
// qdl, the command-line companion: each subcommand reads its operands and
// options, writes its results on `out` and its complaints on `err`, as
// "qdl: FILE: message", and gives the exit status.
#include <chrono>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "qdl/args.h"

namespace quendal::qdl {

// Usage mistakes end with status 2 everywhere.
inline constexpr int usageStatus = 2;

// Refuses, as a usage mistake, what the option table cannot: a form that is
// not among formatsOf(command) ("qdl: due: unknown format 'x' (text, tsv,
// csv or json)"), and --quote all with any form but CSV. True when told.
bool refusedForm(const Options& options, std::ostream& err);

// `in` serves an input named "-".
int runExport(const Options& options, std::istream& in, std::ostream& out, std::ostream& err);
int runDue(const Options& options, std::ostream& out, std::ostream& err);
int runCalendar(const Options& options, std::ostream& out, std::ostream& err);
int runCheck(const Options& options, std::istream& in, std::ostream& out, std::ostream& err);
int runImport(const Options& options, std::istream& in, std::ostream& out, std::ostream& err);
// For the tests: how long import waits for another copy's save of its file
// before it gives up with status 2 (saveLockLimit until told).
void setImportLockLimitForTests(std::chrono::milliseconds limit);
int runSql(const Options& options, std::istream& in, std::ostream& out, std::ostream& err);
// export --format sqlite: the database written whole at --output.
int runExportSqlite(const Options& options, std::istream& in, std::ostream& err);

// The whole program: the arguments after its name.
// Moved in (main's), the operands are held once.
int runQdl(std::vector<std::string> args, std::istream& in, std::ostream& out, std::ostream& err);

}  // namespace quendal::qdl
