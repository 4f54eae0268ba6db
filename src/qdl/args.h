#pragma once
// qdl's command line: a subcommand, its options and its operands.
#include <optional>
#include <string>
#include <vector>

namespace quendal::qdl {

enum class Command { none, exportFiles, due, check, import, sql, calendar };

struct Options {
    Command command = Command::none;
    bool help = false;
    bool version = false;

    // -f: export csv|json|jsonl|sqlite, due text|tsv|csv|json, sql
    // text|tsv|csv|json, import csv. Empty: the subcommand's default.
    std::string format;
    std::optional<std::string> output;      // -o: export, due, sql, calendar; written atomically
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

    std::vector<std::string> operands;
};

// Parses the arguments after the program's name. On a mistake, false and the
// words of the mistake in `error` ("unknown option '--x'").
bool parseArguments(const std::vector<std::string>& args, Options& options, std::string& error);

// The subcommand's name, "export" for Command::exportFiles.
const char* commandName(Command command);

// The format a subcommand writes when -f is not given.
std::string defaultFormat(Command command);

}  // namespace quendal::qdl
