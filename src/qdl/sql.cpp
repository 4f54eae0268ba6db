// qdl sql: one SQL statement over data files, read as the query reaches them.
#include <signal.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "qdl/load.h"
#include "qdl/output.h"
#include "qdl/qdl.h"
#include "qdl/record_tables.h"
#include "qdl/table.h"
#include "qdl/text.h"

namespace quendal::qdl {

namespace {

// Pragmas that would point SQLite's temporary files somewhere, or put them
// on disk at all.
bool storesTemporaryFiles(const char* pragma) {
    for (const char* name : {"temp_store", "temp_store_directory", "data_store_directory"})
        if (pragma && sqlite3_stricmp(pragma, name) == 0) return true;
    return false;
}

// The query may read and change the database in memory, but never reach a
// file: no database attached (VACUUM INTO attaches one too), no extension
// loaded, no temporary files.
int authorize(void*, int action, const char* first, const char* second, const char*, const char*) {
    switch (action) {
        case SQLITE_ATTACH:
        case SQLITE_DETACH:
            return SQLITE_DENY;
        case SQLITE_FUNCTION:
            return second && sqlite3_stricmp(second, "load_extension") == 0 ? SQLITE_DENY
                                                                            : SQLITE_OK;
        case SQLITE_PRAGMA:
            return storesTemporaryFiles(first) ? SQLITE_DENY : SQLITE_OK;
        default:
            return SQLITE_OK;
    }
}

void sealOff(sqlite3* db) {
    sqlite3_limit(db, SQLITE_LIMIT_ATTACHED, 0);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_set_authorizer(db, authorize, nullptr);
}

struct Statement {
    sqlite3_stmt* handle = nullptr;
    ~Statement() { sqlite3_finalize(handle); }
};

// What went wrong with the query, and where: the byte offset in the query of
// the token SQLite names, or -1 where it names none.
struct Problem {
    std::string words;
    int offset = -1;
};

// The offset of the token of SQLite's last error; -1 for an error of no
// token (an overflow while running, input that ends too soon), and always
// with a library older than 3.38, which does not tell.
int errorOffset(sqlite3* db) {
#if SQLITE_VERSION_NUMBER >= 3038000
    return sqlite3_error_offset(db);
#else
    (void)db;
    return -1;
#endif
}

// Past blanks, semicolons and comments, to where a statement would begin.
std::size_t statementStart(std::string_view query, std::size_t at) {
    while (at < query.size()) {
        const char c = query[at];
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v' || c == ';') {
            ++at;
        } else if (query.substr(at, 2) == "--") {
            at = std::min(query.find('\n', at), query.size());
        } else if (query.substr(at, 2) == "/*") {
            const std::size_t end = query.find("*/", at + 2);
            at = end == std::string_view::npos ? query.size() : end + 2;
        } else {
            break;
        }
    }
    return at;
}

// The query compiled, or the words of why not: SQLite's own, or "one
// statement only" when anything but blanks, semicolons and comments follows
// the first statement, placed where the second begins. Nothing of it has run.
bool compile(sqlite3* db, const std::string& query, Statement& statement, Problem& problem) {
    const char* tail = nullptr;
    if (sqlite3_prepare_v3(db, query.data(), int(query.size()), 0, &statement.handle, &tail) !=
        SQLITE_OK) {
        problem = {sqlite3_errmsg(db), errorOffset(db)};
        return false;
    }
    if (!statement.handle) {
        problem = {"no statement given"};
        return false;
    }
    // What is left compiles to nothing when it is only blanks, semicolons
    // and comments; anything else is a second statement, sound or not.
    Statement next;
    const char* end = query.data() + query.size();
    if (tail < end &&
        (sqlite3_prepare_v3(db, tail, int(end - tail), 0, &next.handle, nullptr) != SQLITE_OK ||
         next.handle)) {
        problem = {"one statement only",
                   int(statementStart(query, std::size_t(tail - query.data())))};
        return false;
    }
    return true;
}

// The bytes of the first `count` characters of UTF-8 text (each begun by a
// byte that is no continuation, as table.cpp counts columns), or all of it.
std::size_t bytesOfCharacters(std::string_view utf8, std::size_t count) {
    std::size_t i = 0;
    for (; i < utf8.size(); ++i)
        if ((std::uint8_t(utf8[i]) & 0xc0) != 0x80 && count-- == 0) break;
    return i;
}

std::size_t charactersOf(std::string_view utf8) {
    return std::size_t(std::count_if(utf8.begin(), utf8.end(),
                                     [](char c) { return (std::uint8_t(c) & 0xc0) != 0x80; }));
}

// How many characters of a query's line are shown around the place: with
// the indent, a line of an 80-column terminal.
constexpr std::size_t shownWidth = 76;

// The problem as the sqlite3 shell shows one: the words with the place,
// "(line 2, column 7)", then the query's line and a caret under the place.
// The column counts characters, not bytes: it is where a person counts to
// on the screen, and where the caret stands (é is two bytes and one
// column). The line is shown as visibleText shows it, the caret under the
// same character there; a long line is cut to the part about the place.
void tellProblem(std::ostream& err, const Problem& problem, std::string_view query) {
    err << "qdl: sql: " << visibleText(problem.words);
    if (problem.offset < 0 || std::size_t(problem.offset) > query.size()) {
        err << "\n";
        return;
    }
    const auto offset = std::size_t(problem.offset);
    const std::size_t begin = [&] {
        const std::size_t end = query.find_last_of("\r\n", offset == 0 ? 0 : offset - 1);
        return offset == 0 || end == std::string_view::npos ? 0 : end + 1;
    }();
    const std::size_t end = std::min(query.find_first_of("\r\n", offset), query.size());
    const std::string_view before = query.substr(begin, offset - begin);
    err << " (line " << lineAt(query, offset) << ", column " << charactersOf(before) + 1 << ")\n";

    std::string line = visibleText(query.substr(begin, end - begin));
    std::size_t caret = charactersOf(visibleText(before));
    if (charactersOf(line) > shownWidth) {
        const std::size_t from = caret > shownWidth / 2 ? caret - shownWidth / 2 : 0;
        line.erase(0, bytesOfCharacters(line, from));
        line.resize(bytesOfCharacters(line, shownWidth));
        caret -= from;
    }
    err << "  " << line << "\n  " << std::string(caret, ' ') << "^--- error here\n";
}

// False when SQLite could not make the value (a blob of zeros too large
// for its memory).
bool readCell(sqlite3_stmt* statement, int column, Cell& cell) {
    switch (sqlite3_column_type(statement, column)) {
        case SQLITE_INTEGER:
            cell.kind = Cell::Kind::integer;
            cell.integer = sqlite3_column_int64(statement, column);
            break;
        case SQLITE_FLOAT:
            cell.kind = Cell::Kind::real;
            cell.real = sqlite3_column_double(statement, column);
            break;
        case SQLITE_NULL:
            cell.kind = Cell::Kind::null;
            break;
        default: {  // text, and a blob as the text of its bytes
            const bool blob = sqlite3_column_type(statement, column) == SQLITE_BLOB;
            const void* bytes = blob ? sqlite3_column_blob(statement, column)
                                     : sqlite3_column_text(statement, column);
            if (!bytes && sqlite3_errcode(sqlite3_db_handle(statement)) == SQLITE_NOMEM)
                return false;
            cell.kind = Cell::Kind::text;
            cell.text.assign(static_cast<const char*>(bytes),
                             std::size_t(sqlite3_column_bytes(statement, column)));
        }
    }
    return true;
}

// Ctrl-C stops the query where it is: SQLite's interrupt, which a signal may
// call, and a flag for the reading of files outside SQLite. The handler is
// reset by the first signal, so that a second ends qdl at once.
volatile std::sig_atomic_t interrupted = 0;
sqlite3* volatile runningQuery = nullptr;

extern "C" void interruptQuery(int) {
    interrupted = 1;
    if (sqlite3* db = runningQuery) sqlite3_interrupt(db);
}

// SQLite forgets an interrupt that comes before its first step: the flag
// stops the query then.
int stopWhenInterrupted(void*) {
    return interrupted;
}

class InterruptHandler {
public:
    explicit InterruptHandler(sqlite3* db) {
        interrupted = 0;
        runningQuery = db;
        struct sigaction action {};
        action.sa_handler = interruptQuery;
        action.sa_flags = SA_RESETHAND;
        sigemptyset(&action.sa_mask);
        installed_ = sigaction(SIGINT, &action, &old_) == 0;
        sqlite3_progress_handler(db, 1000, stopWhenInterrupted, nullptr);
    }
    InterruptHandler(const InterruptHandler&) = delete;
    InterruptHandler& operator=(const InterruptHandler&) = delete;
    ~InterruptHandler() {
        if (installed_) sigaction(SIGINT, &old_, nullptr);
        runningQuery = nullptr;
    }

private:
    struct sigaction old_ {};
    bool installed_ = false;
};

constexpr int interruptedStatus = 128 + SIGINT;

int tellInterrupted(std::ostream& err) {
    err << "qdl: sql: interrupted\n";
    return interruptedStatus;
}

}  // namespace

int runSql(const Options& o, std::istream& in, std::ostream& out, std::ostream& err) {
    const std::optional<TableFormat> format = tableFormat(o.format);
    if (refusedForm(o, err) || !format) return usageStatus;
    if (o.bom && *format != TableFormat::csv && *format != TableFormat::tsv) {
        err << "qdl: sql: --bom goes with tsv or csv only\n";
        return usageStatus;
    }
    if (o.operands.empty()) {
        err << "qdl: sql: no query given\n";
        return usageStatus;
    }
    const std::string& query = o.operands[0];
    const auto files = std::span(o.operands).subspan(1);

    RecordTables tables;
    std::string problem;
    if (!tables.open(problem, o.memory ? o.memory : defaultSqlMemory)) {
        err << "qdl: sql: " << problem << "\n";
        return usageStatus;
    }
    sqlite3* const db = tables.handle();
    sealOff(db);
    const InterruptHandler handler(db);
    // Compiled before any file is read: a mistake in the query is told at once.
    Problem mistake;
    if (Statement check; !compile(db, query, check, mistake)) {
        tellProblem(err, mistake, query);
        return usageStatus;
    }

    CommandOutput output(out);
    if (!output.open(o.output, err)) return usageStatus;
    std::ostream& sink = output.stream();

    bool allLoaded = true;
    tables.addFiles(files, in, err, allLoaded);
    // Compiled again over the rows: the plan weighs each table by its size.
    Statement statement;
    if (!compile(db, query, statement, mistake)) {
        if (interrupted) return tellInterrupted(err);
        tellProblem(err, mistake, query);
        return usageStatus;
    }

    sqlite3_stmt* s = statement.handle;
    const int columns = sqlite3_column_count(s);
    std::optional<TableWriter> writer;
    if (columns > 0) {  // a statement without a result, as DELETE, prints nothing
        std::vector<std::string> names;
        names.reserve(std::size_t(columns));
        for (int c = 0; c < columns; ++c) names.emplace_back(sqlite3_column_name(s, c));
        writer.emplace(sink, *format, tableStyle(o));
        writer->columns(names);
    }
    std::vector<Cell> cells(static_cast<std::size_t>(columns));
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        for (int c = 0; c < columns; ++c) {
            if (!readCell(s, c, cells[std::size_t(c)])) {
                err << "qdl: sql: out of memory\n";
                return usageStatus;
            }
        }
        writer->row(cells);
    }
    if (rc == SQLITE_INTERRUPT || interrupted) return tellInterrupted(err);
    if (rc != SQLITE_DONE) {
        tellProblem(err, {sqlite3_errmsg(db), errorOffset(db)}, query);
        return usageStatus;
    }
    // Each file the query did not reach is read still, to be told if it does
    // not load.
    if (!tables.readRest(&interrupted)) return tellInterrupted(err);
    if (writer) writer->finish();

    if (!output.finish(err)) return output.toFile() ? usageStatus : 1;
    return allLoaded ? 0 : 1;
}

}  // namespace quendal::qdl
