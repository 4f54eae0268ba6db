/*
 * Turns the words of a command line into Options, or gives false with an error text.
 * parseArguments runs parse over the words: the first word that is not an option sets the command
 * through takeCommand, and later ones become operands. An option passes through splitOption, which
 * parts name from value, then optionOf, which checks it against the command found so far, then
 * store, which sets the field. A command's options must therefore follow its name; help and
 * version may stand before it. The tables commands and optionTable drive these lookups and the
 * lists of forms.
 */
#include "qdl/args.h"

#include <algorithm>
#include <iterator>
#include <string_view>
#include <utility>

namespace quendal::qdl {

namespace {

// format: the forms -f names, split by "|", the first written when -f is
// not given; empty for a subcommand without -f.
struct CommandEntry {
    const char* name;
    Command command;
    const char* format;
};

// The order of the forms matters: export without -f gives csv, due gives text.
constexpr CommandEntry commands[] = {{"export", Command::exportFiles, "csv|json|jsonl|sqlite"},
                                     {"due", Command::due, "text|tsv|csv|json"},
                                     {"check", Command::check, ""},
                                     {"import", Command::import, "csv"},
                                     {"sql", Command::sql, "text|tsv|csv|json|jsonl"},
                                     {"calendar", Command::calendar, ""}};

// The options each subcommand takes; those with a value take it as the next
// argument or after "=" (a short one also straight after its letter, -fcsv).
enum class Value { none, taken };

struct OptionEntry {
    const char* name;
    // 0 where the option has only its long name.
    char shortName;
    Value value;
    std::initializer_list<Command> commands;
};

constexpr auto exportFiles = Command::exportFiles, due = Command::due, import = Command::import,
               sql = Command::sql, calendar = Command::calendar;

// Each name here needs its branch in store, which returns true without setting anything for a name
// it does not test.
const OptionEntry optionTable[] = {
    {"--format", 'f', Value::taken, {exportFiles, due, import, sql}},
    {"--output", 'o', Value::taken, {exportFiles, due, sql, calendar}},
    {"--no-header", 0, Value::none, {due, sql}},
    {"--bom", 0, Value::none, {exportFiles, due, sql}},
    {"--lf", 0, Value::none, {exportFiles, due, sql}},
    {"--quote", 0, Value::taken, {exportFiles, due, sql}},
    {"--quiet", 0, Value::none, {due}},
    {"--date", 0, Value::taken, {due}},
    {"--department", 0, Value::taken, {due, calendar}},
    {"--from", 0, Value::taken, {due, calendar}},
    {"--until", 0, Value::taken, {calendar}},
    {"--force", 0, Value::none, {exportFiles, import}},
    {"--title", 0, Value::taken, {import}},
    {"--date-line", 0, Value::taken, {import}},
    {"--delimiter", 0, Value::taken, {import}},
    {"--memory", 0, Value::taken, {sql}},
};

// A delimiter as it may be typed: the character itself, or a tab by name.
bool parseDelimiter(const std::string& value, char& delimiter) {
    // The second form of the tab, a backslash and a t, is for shells that pass the two characters
    // on unchanged.
    if (value == "," || value == ";" || value == "\t") {
        delimiter = value[0];
        return true;
    }
    if (value == "tab" || value == "\\t") {
        delimiter = '\t';
        return true;
    }
    return false;
}

// A size as --memory takes it: a number of bytes, or of KiB, MiB, GiB or TiB
// with K, M, G or T after it (256M, 1G), from minSqlMemory to 1T.
bool parseSize(const std::string& value, std::int64_t& bytes) {
    // 2 to the 40th, which is 1T. Testing against it after each digit keeps n far too small for
    // the next multiplication to overflow.
    constexpr std::int64_t most = std::int64_t(1) << 40;
    std::int64_t n = 0;
    std::size_t i = 0;
    for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i) {
        n = n * 10 + (value[i] - '0');
        if (n > most) return false;
    }
    if (i == 0) return false;
    if (i + 1 == value.size()) {
        const std::string_view units = "KMGT";
        // Clearing bit 0x20 makes a small letter a capital, so 256m and 256M are read alike.
        const std::size_t unit = units.find(char(value[i] & ~0x20));
        if (unit == std::string_view::npos) return false;
        // One multiplication for K, up to four for T: 256M has unit 1, so two rounds give
        // 268435456. 2T passes the digit loop and is refused in the fourth round.
        for (std::size_t k = 0; k <= unit; ++k) {
            n *= 1024;
            if (n > most) return false;
        }
    } else if (i != value.size()) {
        // More than one character after the digits, as in 256MB.
        return false;
    }
    if (n < minSqlMemory) return false;
    // Set only on success, so a refused size leaves the caller's value as it was.
    bytes = n;
    return true;
}

// Expects the long name, as splitOption gives it. The conditions for --quote, --memory and
// --delimiter do the checking themselves: a bad value enters the branch that sets error, and a
// good size or delimiter has been stored by the time the chain is passed. An --output of "-"
// leaves no output name, and a repeated option overwrites the earlier value.
bool store(Options& o, std::string_view name, const std::string& value, std::string& error) {
    if (name == "--format")
        o.format = value;
    else if (name == "--output")
        o.output = value == "-" ? std::nullopt : std::optional<std::string>(value);
    else if (name == "--no-header")
        o.noHeader = true;
    else if (name == "--bom")
        o.bom = true;
    else if (name == "--lf")
        o.lf = true;
    else if (name == "--quiet")
        o.quiet = true;
    else if (name == "--date")
        o.date = value;
    else if (name == "--department")
        o.department = value;
    else if (name == "--from")
        o.from = value;
    else if (name == "--until")
        o.until = value;
    else if (name == "--force")
        o.force = true;
    else if (name == "--title")
        o.title = value;
    else if (name == "--date-line")
        o.dateLine = value;
    else if (name == "--quote" && value != quoteValues[0] && value != quoteValues[1]) {
        error = std::string("--quote takes ") + quoteValues[0] + " or " + quoteValues[1] +
                ", not '" + value + "'";
        return false;
    } else if (name == "--quote")
        o.quoteAll = value == quoteValues[1];
    else if (name == "--memory" && !parseSize(value, o.memory)) {
        error = "--memory takes a size from 8M to 1T, such as 256M or 1G, not '" + value + "'";
        return false;
    } else if (name == "--delimiter" && !parseDelimiter(value, o.delimiter)) {
        error = "the delimiter is ',', ';' or a tab, not '" + value + "'";
        return false;
    }
    return true;
}

}  // namespace

const char* commandName(Command command) {
    for (const CommandEntry& c : commands)
        if (c.command == command) return c.name;
    // Command::none has no row in the table and ends here.
    return "";
}

std::vector<std::string> formatsOf(Command command) {
    std::vector<std::string> forms;
    for (const CommandEntry& c : commands) {
        if (c.command != command) continue;
        // Cuts one form off the front each round: "csv|json" gives csv and leaves "json", which
        // has no bar, so it is taken whole and rest becomes empty. An empty format gives no forms.
        for (std::string_view rest = c.format; !rest.empty();) {
            const std::size_t bar = rest.find('|');
            forms.emplace_back(rest.substr(0, bar));
            rest = bar == std::string_view::npos ? std::string_view{} : rest.substr(bar + 1);
        }
    }
    return forms;
}

std::string defaultFormat(Command command) {
    const std::vector<std::string> forms = formatsOf(command);
    return forms.empty() ? "" : forms.front();
}

// For reading in a sentence: export gives "csv, json, jsonl or sqlite".
std::string formatChoices(Command command) {
    const std::vector<std::string> forms = formatsOf(command);
    std::string text;
    for (std::size_t i = 0; i < forms.size(); ++i) {
        if (i) text += i + 1 == forms.size() ? " or " : ", ";
        text += forms[i];
    }
    return text;
}

// The same forms joined by bars again, as a usage line writes them.
std::string formatAlternatives(Command command) {
    std::string text;
    for (const std::string& form : formatsOf(command)) text += (text.empty() ? "" : "|") + form;
    return text;
}

Command commandNamed(std::string_view name) {
    for (const CommandEntry& c : commands)
        if (name == c.name) return c.command;
    return Command::none;
}

namespace {

// The first word that is no option: the command.
bool takeCommand(const std::string& arg, Options& o, std::string& error) {
    // Compared whole and with case, so neither "exp" nor "Export" is found.
    const auto it = std::find_if(std::begin(commands), std::end(commands),
                                 [&](const CommandEntry& c) { return arg == c.name; });
    if (it == std::end(commands)) {
        error = "unknown command '" + arg + "'";
        return false;
    }
    o.command = it->command;
    return true;
}

// "--name", "--name=value", "-x", "-xvalue": the option's long name and,
// where it came attached, its value. False for a short name of no option.
bool splitOption(const std::string& arg, std::string& name, std::optional<std::string>& attached,
                 std::string& error) {
    // Reading arg[1] relies on parse, which has already taken out empty words and a lone "-".
    if (arg[1] == '-') {
        // Only the first "=" divides, so a value may itself contain one: --title=a=b gives a=b.
        const std::size_t eq = arg.find('=');
        name = arg.substr(0, eq);
        if (eq != std::string::npos) attached = arg.substr(eq + 1);
        return true;
    }
    const auto* e = std::find_if(std::begin(optionTable), std::end(optionTable),
                                 [&](const OptionEntry& x) { return x.shortName == arg[1]; });
    if (e == std::end(optionTable)) {
        error = "unknown option '" + arg.substr(0, 2) + "'";
        return false;
    }
    name = e->name;
    // Both -fcsv and -f=csv give csv.
    if (arg.size() > 2) attached = arg.substr(arg[2] == '=' ? 3 : 2);
    return true;
}

// The option's entry where the command takes it; none, told in error, where
// it does not. shown is the option as the error names it.
const OptionEntry* optionOf(Command command, const std::string& name, const std::string& shown,
                            std::string& error) {
    const auto* entry = std::find_if(std::begin(optionTable), std::end(optionTable),
                                     [&](const OptionEntry& e) { return name == e.name; });
    const bool known = entry != std::end(optionTable);
    if (known && command != Command::none &&
        std::find(entry->commands.begin(), entry->commands.end(), command) != entry->commands.end())
        return entry;
    // Before any command is known, even an option from the table is told as unknown, since no
    // command can be named as refusing it.
    error = known && command != Command::none
                ? std::string(commandName(command)) + " takes no option '" + shown + "'"
                : "unknown option '" + shown + "'";
    return nullptr;
}

// Parses args, handing each operand's place to `operand` (which may move it
// out: nothing before the place is read again).
template <class TakeOperand>
bool parse(const std::vector<std::string>& args, Options& o, std::string& error,
           TakeOperand operand) {
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // A lone "-" and an empty word count as plain words, not options.
        if (optionsEnded || arg == "-" || arg.empty() || arg[0] != '-') {
            // After "--" no word is taken as the command; it becomes an operand even if none was
            // given.
            if (o.command == Command::none && !optionsEnded) {
                if (!takeCommand(arg, o, error)) return false;
            } else {
                operand(i);
            }
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        if (arg == "--help" || arg == "-h") {
            // Parsing goes on, so a wrong option later in the line still makes the result false.
            o.help = true;
            continue;
        }
        if (arg == "--version") {
            o.version = true;
            continue;
        }
        std::string name;
        std::optional<std::string> attached;
        if (!splitOption(arg, name, attached, error)) return false;
        // Errors name the option without its value: -xvalue is told as -x.
        const std::string shown = arg[1] != '-' ? arg.substr(0, 2) : name;
        const OptionEntry* entry = optionOf(o.command, name, shown, error);
        if (!entry) return false;
        std::string value;
        if (entry->value == Value::taken) {
            if (attached) {
                value = *attached;
            } else if (i + 1 < args.size()) {
                // The next word is the value even if it begins with "-". Moving i past it keeps it
                // from being read again as an operand.
                value = args[++i];
            } else {
                error = "option '" + shown + "' needs a value";
                return false;
            }
        } else if (attached) {
            error = "option '" + shown + "' takes no value";
            return false;
        }
        if (!store(o, name, value, error)) return false;
    }
    // Has to wait for the end, when both the command and any -f are known.
    if (o.format.empty()) o.format = defaultFormat(o.command);
    return true;
}

}  // namespace

bool parseArguments(std::vector<std::string> args, Options& o, std::string& error) {
    // The operands gathered at the front of args, which then becomes the
    // operands: no second vector, no copy of a name.
    std::size_t kept = 0;
    // kept never runs ahead of at, so only places already read are overwritten. With "export a -f
    // csv b" the operands at 1 and 4 move to 0 and 1. The test avoids moving a string onto itself.
    const bool parsed = parse(args, o, error, [&](std::size_t at) {
        if (at != kept) args[kept] = std::move(args[at]);
        ++kept;
    });
    // Done after a failed parse too, so the operands met before the error still reach o.
    args.resize(kept);
    // Operands already in o stay in front of the new ones.
    if (o.operands.empty())
        o.operands = std::move(args);
    else
        o.operands.insert(o.operands.end(), std::make_move_iterator(args.begin()),
                          std::make_move_iterator(args.end()));
    return parsed;
}

}  // namespace quendal::qdl
