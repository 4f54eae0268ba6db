/*
 * Settles the command line before the program proper starts. An empty result tells the caller to
 * go on, and a number is the exit status to end with: 0 once help or version is written to out, 2
 * once a complaint and the usage line are written to err.
 */
#include "app/command_line.h"

#include <cstring>

namespace quendal {

namespace {

constexpr const char* usageText = "usage: quendal [--help | --version]\n";

constexpr const char* helpText =
    "QUENDAL, a keyboard-driven record keeper for maintenance logs, maintenance\n"
    "due flags and purchase orders on an 80 x 25 terminal.\n"
    "\n"
    "Start it in its data directory, which holds QDLCOLOR.DAT; the directory is\n"
    "drive C:, its subdirectories A, B and D are drives A:, B: and D:, and\n"
    "printouts are appended to PRINTER.TXT there. See quendal(1).\n"
    "\n"
    "  -h, --help  show this text and exit\n"
    "  --version   show the version and exit\n";

// -h is --help, as most programs take it.
bool isHelp(const char* arg) {
    return std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0;
}

}  // namespace

std::optional<int> handleCommandLine(int argc, const char* const* argv, std::FILE* out,
                                     std::FILE* err) {
    // Also covers an argc of 0, where there is no argument to look at.
    if (argc <= 1) return std::nullopt;
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        // The build's numeric version, which packagers sort; the logo keeps "2.O".
        std::fprintf(out, "quendal %s\n", QUENDAL_VERSION);
        return 0;
    }
    if (argc == 2 && isHelp(argv[1])) {
        std::fputs(usageText, out);
        std::fputs("\n", out);
        std::fputs(helpText, out);
        return 0;
    }
    const char* unknown = nullptr;
    // Stops at the first argument that is not an option, so "--version foo" names foo. With
    // "--help --version" nothing is unknown, and the complaint is about the number of arguments.
    for (int i = 1; i < argc && !unknown; ++i)
        if (std::strcmp(argv[i], "--version") != 0 && !isHelp(argv[i])) unknown = argv[i];
    if (unknown)
        std::fprintf(err, "quendal: unknown argument '%s'\n", unknown);
    else
        std::fputs("quendal: one argument at most\n", err);
    std::fputs(usageText, err);
    return 2;
}

}  // namespace quendal
