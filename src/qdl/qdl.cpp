#include "qdl/qdl.h"

namespace quendal::qdl {

namespace {

constexpr const char* usageText =
    "usage: qdl export [--format csv|json] FILE...\n"
    "       qdl due [--date YYYY-MM-DD] [--department EXT] [--from NNNN] [DIR]\n"
    "       qdl check FILE...\n"
    "       qdl import [--format csv] [--force] [--title TEXT] [--date-line TEXT] IN.csv OUT\n"
    "       qdl --help | --version\n";

constexpr const char* helpText =
    "qdl reads and writes the data files of quendal, the record keeper, from the\n"
    "command line.\n"
    "\n"
    "  export   write the records of data files on standard output, as CSV\n"
    "           (RFC 4180, a header row of file, record and the field names) or\n"
    "           as JSON; texts are turned from CP437 into UTF-8\n"
    "  due      list the maintenance flags that are due, walking the flag files\n"
    "           of the settings (QDLCOLOR.DAT) in DIR as quendal does: one line\n"
    "           of file, record, due date YYMMDD and first field each, tab-separated;\n"
    "           exit status 0 when something is due, 1 when nothing is, 2 on an error\n"
    "  check    read data files (and QDLCOLOR.DAT) strictly and report every\n"
    "           problem; exit status 0 when all are sound, 1 otherwise\n"
    "  import   build a data file from a CSV of six texts and a number with a\n"
    "           header row of the seven field names; never over an existing\n"
    "           file unless --force is given\n"
    "\n"
    "See qdl(1).\n";

}  // namespace

int runQdl(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
           std::ostream& err) {
    Options o;
    std::string error;
    if (!parseArguments(args, o, error)) {
        err << "qdl: " << error << "\n" << usageText;
        return usageStatus;
    }
    if (o.help) {
        out << usageText << "\n" << helpText;
        return 0;
    }
    if (o.version) {
        out << "qdl " << QUENDAL_VERSION << "\n";
        return 0;
    }
    switch (o.command) {
        case Command::exportFiles:
            return runExport(o, out, err);
        case Command::due:
            return runDue(o, out, err);
        case Command::check:
            return runCheck(o, out, err);
        case Command::import:
            return runImport(o, in, out, err);
        case Command::none:
            break;
    }
    err << "qdl: no command given\n" << usageText;
    return usageStatus;
}

}  // namespace quendal::qdl
