/*
 * Takes a qdl command line from its arguments to an exit status. runQdl tries the hidden
 * --list-formats first, then lets parseArguments fill an Options, and runParsed answers with an
 * error and usage, a help text, the version, or the result of the subcommand's run function. The
 * commandHelp table serves the usage after a mistake, the help of one subcommand and the full list
 * alike, its forms filled in by usageOf. Help and version go to out, complaints to err.
 */
#include "qdl/qdl.h"

#include <algorithm>

#include "qdl/text.h"

namespace quendal::qdl {

namespace {

// Each subcommand's usage line and options, as `qdl SUBCOMMAND --help`
// prints them; `qdl --help` prints every usage line and the summary. FORMS
// in a usage line stands for the subcommand's forms, from the table that
// parses -f.
struct CommandHelp {
    // The key helpOf searches by. Command::none has no row, which is how callers come to print the
    // full list instead.
    Command command;
    // Holds neither the "usage: " in front nor the line end after it, as the callers add both.
    // Further lines are indented by eight spaces, one column deeper than "qdl" stands after the
    // seven of "usage: ".
    const char* usage;
    // Printed as it stands after a blank line, so it brings its own last line end.
    const char* options;
};

// The order of the rows is the order of the usage lines in qdl --help. A new subcommand needs a
// row here, a line in summaryText and a case in runParsed; without the row, its --help would fall
// back to the general text.
constexpr CommandHelp commandHelp[] = {
    {Command::exportFiles,
     "qdl export [-f FORMS] [-o OUT] [--bom] [--lf]\n"
     "        [--quote minimal|all] [--force] FILE...",
     "Writes the records of data files (- reads one from standard input).\n"
     "\n"
     "  -f, --format FORMAT  csv (default): a header row of file, record and the\n"
     "                       field names, RFC 4180; json: an array of files;\n"
     "                       jsonl: one object per record a line; sqlite: a\n"
     "                       database of the tables files and records (needs -o)\n"
     "  -o, --output OUT     write OUT, whole or not at all, not standard output\n"
     "      --bom            a UTF-8 byte-order mark first (csv), for spreadsheets\n"
     "      --lf             CSV lines end in LF, not CR LF\n"
     "      --quote all      every text in quotes (csv), for a spreadsheet that\n"
     "                       takes quoted fields as text; minimal (default): only\n"
     "                       those with a comma, a quote or a line break\n"
     "      --force          replace a database that exists at OUT (sqlite)\n"},
    {Command::due,
     "qdl due [-f FORMS] [-o OUT] [--no-header] [--bom] [--lf]\n"
     "        [--quote minimal|all] [--quiet] [--date YYYY-MM-DD] [--department EXT]\n"
     "        [--from NNNN] [DIR]",
     "Lists the maintenance flags that are due in the flag files of DIR (the\n"
     "current directory), walked as quendal walks them. Exit status 0 when\n"
     "something is due, 1 when nothing is, 2 on an error.\n"
     "\n"
     "  -f, --format FORMAT  text (default): a block for each due record; tsv,\n"
     "                       csv, json: columns file, record, due, number and\n"
     "                       the six texts under the first flag file's names\n"
     "  -o, --output OUT     write OUT, whole or not at all, not standard output\n"
     "      --no-header      tsv, csv: no header row\n"
     "      --bom            a UTF-8 byte-order mark first (tsv, csv)\n"
     "      --lf             CSV lines end in LF, not CR LF\n"
     "      --quote all      every text in quotes (csv)\n"
     "      --quiet          print nothing; only the exit status tells\n"
     "      --date DATE      take DATE (YYYY-MM-DD) as today\n"
     "      --department EXT walk only the department of this extension\n"
     "      --from NNNN      begin at this flag file number, not the settings'\n"},
    {Command::check, "qdl check FILE...",
     "Reads data files and QDLCOLOR.DAT strictly (- reads one from standard\n"
     "input) and reports every problem. Exit status 0 when all are sound.\n"},
    {Command::import,
     "qdl import [-f FORMS] [--delimiter C] [--force] [--title TEXT]\n"
     "        [--date-line TEXT] IN.csv OUT",
     "Builds the data file OUT from a CSV of six texts and a number with a\n"
     "header row of the seven field names (- reads standard input).\n"
     "\n"
     "  -f, --format csv     the input's format, CSV (the only one)\n"
     "      --delimiter C    the CSV's delimiter: , (default), ; or tab\n"
     "      --force          replace OUT if it exists\n"
     "      --title TEXT     the data file's title\n"
     "      --date-line TEXT the data file's date line\n"},
    {Command::sql,
     "qdl sql [-f FORMS] [-o OUT] [--no-header] [--bom]\n"
     "        [--lf] [--quote minimal|all] [--memory SIZE] QUERY FILE...",
     "Runs one SQL statement over data files (- reads one from standard input),\n"
     "read as the query reaches them, shown to SQLite as two tables:\n"
     "  files(file, department, yymm, title, date_line, name1 ... name6, number_name)\n"
     "  records(file, record, t1 ... t6, number)\n"
     "\n"
     "  -f, --format FORMAT  text (default): aligned columns; tsv, csv: a row a\n"
     "                       line; json: an array of objects; jsonl: an object a\n"
     "                       line\n"
     "  -o, --output OUT     write OUT, whole or not at all, not standard output\n"
     "      --no-header      no header row\n"
     "      --bom            a UTF-8 byte-order mark first (tsv, csv)\n"
     "      --lf             CSV lines end in LF, not CR LF\n"
     "      --quote all      every text in quotes (csv)\n"
     "      --memory SIZE    SQLite's memory (256M unless given; K, M, G): a\n"
     "                       query that needs more fails; Ctrl-C stops one\n"},
    {Command::calendar,
     "qdl calendar [-o OUT] [--from YYYY-MM-DD] [--until YYYY-MM-DD]\n"
     "        [--department EXT] [DIR]",
     "Writes an iCalendar file (RFC 5545) of the flag files of DIR (the current\n"
     "directory), walked as due walks them: an all-day event on the due date of\n"
     "each record whose number is a date, whether due yet or not. A calendar\n"
     "program that subscribes to OUT shows what is due.\n"
     "\n"
     "  -o, --output OUT     write OUT, whole or not at all, not standard output\n"
     "      --from DATE      only the dates from DATE (YYYY-MM-DD) on\n"
     "      --until DATE     only the dates up to DATE (YYYY-MM-DD)\n"
     "      --department EXT walk only the department of this extension\n"
     "\n"
     "DTSTAMP is SOURCE_DATE_EPOCH where that is set, else the time the newest\n"
     "flag file was changed, so that the same files give the same bytes.\n"},
};

// Written out by hand, not built from the table, so a change to the subcommands has to be made
// here too. It is printed below the usage lines when help is asked for without a subcommand.
constexpr const char* summaryText =
    "qdl reads and writes the data files of quendal, the record keeper, from the\n"
    "command line.\n"
    "\n"
    "  export    the records of data files as CSV, JSON, JSON lines or SQLite\n"
    "  due       the maintenance flags that are due, as quendal finds them\n"
    "  calendar  the due dates of the flags as an iCalendar file\n"
    "  check     report every problem of data files and the settings\n"
    "  import    build a data file from a CSV\n"
    "  sql       run an SQL query over data files\n"
    "\n"
    "qdl SUBCOMMAND --help tells more of each. See qdl(1).\n";

// A usage line with its subcommand's forms in place of FORMS.
std::string usageOf(const CommandHelp& h) {
    std::string usage = h.usage;
    // The usage lines of check and calendar have no FORMS and stay as they are. The 5 is the
    // length of that word, and only its first occurrence is replaced, so a usage line can hold it
    // once.
    if (const std::size_t at = usage.find("FORMS"); at != std::string::npos)
        usage.replace(at, 5, formatAlternatives(h.command));
    return usage;
}

std::string usageText() {
    std::string text;
    for (const CommandHelp& h : commandHelp) {
        // The text is empty only before the first row, which gets "usage: "; the later ones get
        // seven spaces, the same width, so that every "qdl" stands in one column.
        text += text.empty() ? "usage: " : "       ";
        text += usageOf(h);
        text += '\n';
    }
    // These two options belong to no subcommand, so no row of the table has them.
    return text + "       qdl --help | --version\n";
}

// The pointer goes into the constant table, so it stays valid and is not to be freed. Callers must
// test it for null, the answer for a command without a row.
const CommandHelp* helpOf(Command command) {
    for (const CommandHelp& h : commandHelp)
        if (h.command == command) return &h;
    return nullptr;
}

}  // namespace

// Checks what depends on the subcommand and the format together, once both are known. True means
// the reason is already on err, and the caller has only to return the usage status.
bool refusedForm(const Options& o, std::ostream& err) {
    const std::vector<std::string> forms = formatsOf(o.command);
    const std::string name = commandName(o.command);
    // A subcommand with an empty list of forms has no format to check, so whatever o.format holds
    // is passed over.
    if (!forms.empty() && std::find(forms.begin(), forms.end(), o.format) == forms.end()) {
        err << "qdl: " << name << ": unknown format '" << visibleText(o.format) << "' ("
            << (o.command == Command::import ? "import reads " : "") << formatChoices(o.command)
            << ")\n";
        return true;
    }
    // Comes second, so that an unknown format is named as such and not blamed on the quoting. For
    // example, sql with -f json and --quote all passes the check above and is refused here.
    if (o.quoteAll && o.format != "csv") {
        err << "qdl: " << name << ": --quote all goes with csv only\n";
        return true;
    }
    return false;
}

namespace {

// Hidden, for the tests that hold the completion and the manual page to the
// table: the forms of a subcommand, one a line. False when args ask for
// something else.
bool listedFormats(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                   int& status) {
    // Recognized only as the very first argument. On false, status is left unset, so the caller
    // may read it only after true.
    if (args.empty() || args[0] != "--list-formats") return false;
    // A wrong number of arguments is turned into Command::none, so it shares one message with a
    // name that gives none: "--list-formats" alone and "--list-formats due csv" are both refused.
    const Command command = args.size() == 2 ? commandNamed(args[1]) : Command::none;
    if (command == Command::none) {
        err << "qdl: --list-formats takes one subcommand\n";
        status = usageStatus;
        return true;
    }
    // A subcommand without forms prints nothing, and that still counts as success.
    for (const std::string& form : formatsOf(command)) out << form << "\n";
    status = 0;
    return true;
}

int runParsed(bool parsed, const Options& o, const std::string& error, std::istream& in,
              std::ostream& out, std::ostream& err) {
    // The order of the tests decides which wins: a parse error before help, help before version,
    // and all three before the format is checked, so a format refused further down does not keep
    // --help from answering.
    if (!parsed) {
        // o is used although parsing failed: if its command was set by then, that subcommand's
        // usage alone follows the message, otherwise the whole list.
        err << "qdl: " << error << "\n";
        if (const CommandHelp* h = helpOf(o.command))
            err << "usage: " << usageOf(*h) << "\n";
        else
            err << usageText();
        return usageStatus;
    }
    if (o.help) {
        if (const CommandHelp* h = helpOf(o.command))
            out << "usage: " << usageOf(*h) << "\n\n" << h->options;
        else
            out << usageText() << "\n" << summaryText;
        return 0;
    }
    if (o.version) {
        out << "qdl " << QUENDAL_VERSION << "\n";
        return 0;
    }
    // Stands before the switch, so no run function starts, and no input is read by one, for a form
    // that is refused.
    if (refusedForm(o, err)) return usageStatus;
    // There is no default case, so a compiler that warns about unhandled enumerators can point out
    // a Command added without one. What the run function returns becomes the exit status
    // unchanged.
    switch (o.command) {
        case Command::exportFiles:
            return runExport(o, in, out, err);
        case Command::due:
            return runDue(o, out, err);
        case Command::check:
            return runCheck(o, in, out, err);
        case Command::import:
            return runImport(o, in, out, err);
        case Command::sql:
            return runSql(o, in, out, err);
        case Command::calendar:
            return runCalendar(o, out, err);
        // Arguments that parse but name no subcommand leave the switch here and end in the message
        // below it, with the full usage on err.
        case Command::none:
            break;
    }
    err << "qdl: no command given\n" << usageText();
    return usageStatus;
}

}  // namespace

// args is taken by value because parseArguments consumes it. listedFormats only looks at it, so it
// has to come before the move.
int runQdl(std::vector<std::string> args, std::istream& in, std::ostream& out, std::ostream& err) {
    int status;
    if (listedFormats(args, out, err, status)) return status;
    Options o;
    std::string error;
    const bool parsed = parseArguments(std::move(args), o, error);
    // o and error are handed on even when parsing failed, since runParsed takes the message and
    // the choice of usage from them.
    return runParsed(parsed, o, error, in, out, err);
}

}  // namespace quendal::qdl
