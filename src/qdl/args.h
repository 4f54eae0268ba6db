#pragma once
// qdl's command line: a subcommand, its options and its operands.
#include <optional>
#include <string>
#include <vector>

namespace quendal::qdl {

enum class Command { none, exportFiles, due, check, import };

struct Options {
    Command command = Command::none;
    bool help = false;
    bool version = false;

    std::string format = "csv";             // export, import: csv or json
    std::optional<std::string> date;        // due: YYYY-MM-DD instead of today
    std::optional<std::string> department;  // due: one extension
    std::optional<std::string> from;        // due: the first flag file's number
    bool force = false;                     // import: replace an existing file
    std::string title;                      // import: the file's title
    std::string dateLine;                   // import: the file's date line

    std::vector<std::string> operands;
};

// Parses the arguments after the program's name. On a mistake, false and the
// words of the mistake in `error` ("unknown option '--x'").
bool parseArguments(const std::vector<std::string>& args, Options& options, std::string& error);

// The subcommand's name, "export" for Command::exportFiles.
const char* commandName(Command command);

}  // namespace quendal::qdl
