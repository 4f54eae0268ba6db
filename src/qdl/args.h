#pragma once
// qdl's command line: a subcommand, its options and its operands.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quendal::qdl {

enum class Command { none, exportFiles, due, check, import, sql, calendar };

struct Options {
    Command command = Command::none;
    bool help = false;
    bool version = false;

    // -f: one of formatsOf(command). Empty: the subcommand's default.
    std::string format;
    // -o: export, due, sql, calendar; written atomically. "-" is no file:
    // standard output, as without -o.
    std::optional<std::string> output;
    bool quoteAll = false;                  // export, due, sql: --quote all, every CSV text quoted
    bool noHeader = false;                  // due, sql: tsv and csv without the header row
    bool bom = false;                       // export, due, sql: a UTF-8 byte-order mark first
    bool lf = false;                        // export, due, sql: CSV lines end in LF alone
    bool quiet = false;                     // due: only the exit status
    std::optional<std::string> date;        // due: YYYY-MM-DD instead of today
    std::optional<std::string> department;  // due, calendar: one extension
    std::optional<std::string> from;        // due: the first flag file; calendar: the first day
    std::optional<std::string> until;       // calendar: the last day, YYYY-MM-DD
    bool force = false;                     // import, export: replace an existing file
    std::string title;                      // import: the file's title
    std::string dateLine;                   // import: the file's date line
    char delimiter = ',';                   // import: ',' ';' or a tab
    std::int64_t memory = 0;                // sql: SQLite's heap in bytes; 0 for the default

    std::vector<std::string> operands;
};

// Parses the arguments after the program's name. On a mistake, false and the
// words of the mistake in `error` ("unknown option '--x'"). The operands are
// moved out of args into options.operands: a caller that moves its list in
// (main) has a long list of files held once.
bool parseArguments(std::vector<std::string> args, Options& options, std::string& error);

// The subcommand's name, "export" for Command::exportFiles.
const char* commandName(Command command);

// The format a subcommand writes when -f is not given.
std::string defaultFormat(Command command);

// The forms -f names for a subcommand (for import, the input's), the default
// first; none for one without -f. The one list that the parsing, the
// message of a form unknown, --help, the completion and the manual page
// follow (tests hold the last two to it, through `qdl --list-formats CMD`).
std::vector<std::string> formatsOf(Command command);
// The forms as a message lists them: "csv, json, jsonl or sqlite".
std::string formatChoices(Command command);
// The forms as a usage line shows them: "csv|json|jsonl|sqlite".
std::string formatAlternatives(Command command);
// The subcommand of that name; Command::none for any other name.
Command commandNamed(std::string_view name);

// The least --memory takes: SQLite's cache and sorter want a few MiB.
inline constexpr std::int64_t minSqlMemory = std::int64_t(8) << 20;

// What --quote takes, the default first.
inline constexpr const char* quoteValues[] = {"minimal", "all"};

}  // namespace quendal::qdl
