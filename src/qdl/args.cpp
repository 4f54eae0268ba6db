#include "qdl/args.h"

#include <algorithm>
#include <string_view>

namespace quendal::qdl {

namespace {

struct CommandEntry {
    const char* name;
    Command command;
};

constexpr CommandEntry commands[] = {{"export", Command::exportFiles},
                                     {"due", Command::due},
                                     {"check", Command::check},
                                     {"import", Command::import}};

// The options each subcommand takes; those with a value take it as the next
// argument or after "=".
struct OptionEntry {
    const char* name;
    bool takesValue;
    std::initializer_list<Command> commands;
};

const OptionEntry optionTable[] = {
    {"--format", true, {Command::exportFiles, Command::import}},
    {"--date", true, {Command::due}},
    {"--department", true, {Command::due}},
    {"--from", true, {Command::due}},
    {"--force", false, {Command::import}},
    {"--title", true, {Command::import}},
    {"--date-line", true, {Command::import}},
};

void store(Options& o, std::string_view name, const std::string& value) {
    if (name == "--format")
        o.format = value;
    else if (name == "--date")
        o.date = value;
    else if (name == "--department")
        o.department = value;
    else if (name == "--from")
        o.from = value;
    else if (name == "--force")
        o.force = true;
    else if (name == "--title")
        o.title = value;
    else if (name == "--date-line")
        o.dateLine = value;
}

}  // namespace

const char* commandName(Command command) {
    for (const CommandEntry& c : commands)
        if (c.command == command) return c.name;
    return "";
}

bool parseArguments(const std::vector<std::string>& args, Options& o, std::string& error) {
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (optionsEnded || arg == "-" || arg.empty() || arg[0] != '-') {
            if (o.command == Command::none && !optionsEnded) {
                const auto it = std::find_if(std::begin(commands), std::end(commands),
                                             [&](const CommandEntry& c) { return arg == c.name; });
                if (it == std::end(commands)) {
                    error = "unknown command '" + arg + "'";
                    return false;
                }
                o.command = it->command;
            } else {
                o.operands.push_back(arg);
            }
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        if (arg == "--help" || arg == "-h") {
            o.help = true;
            continue;
        }
        if (arg == "--version") {
            o.version = true;
            continue;
        }
        const std::size_t eq = arg.find('=');
        const std::string name = arg.substr(0, eq);
        const auto* entry = std::find_if(std::begin(optionTable), std::end(optionTable),
                                         [&](const OptionEntry& e) { return name == e.name; });
        const bool known = entry != std::end(optionTable);
        if (!known || o.command == Command::none ||
            std::find(entry->commands.begin(), entry->commands.end(), o.command) ==
                entry->commands.end()) {
            error = known && o.command != Command::none
                        ? std::string(commandName(o.command)) + " takes no option '" + name + "'"
                        : "unknown option '" + name + "'";
            return false;
        }
        std::string value;
        if (entry->takesValue) {
            if (eq != std::string::npos) {
                value = arg.substr(eq + 1);
            } else if (i + 1 < args.size()) {
                value = args[++i];
            } else {
                error = "option '" + name + "' needs a value";
                return false;
            }
        } else if (eq != std::string::npos) {
            error = "option '" + name + "' takes no value";
            return false;
        }
        store(o, name, value);
    }
    return true;
}

}  // namespace quendal::qdl
