// quendal: started in its data directory, which holds QDLCOLOR.DAT.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "app/command_line.h"
#include "app/run.h"
#include "ui/console/terminal/terminal_presenter.h"

int main(int argc, char** argv) {
    using namespace quendal;
    if (auto status = handleCommandLine(argc, argv, stdout, stderr)) return *status;
    // Nothing can run without a terminal, so that is checked before the
    // settings file, and before anything is written.
    if (const std::string problem = terminalProblem(); !problem.empty()) {
        std::fprintf(stderr, "%s\n", problem.c_str());
        return 1;
    }
    // The data directory is the one started in. One removed meanwhile is
    // reported as the settings are. The C library's getcwd, as
    // std::filesystem::current_path calls it, without that one's share of
    // the C++ runtime (some 2 KB).
    char* const here = ::getcwd(nullptr, 0);
    if (here == nullptr) {
        std::fprintf(stderr, "quendal: cannot get the current directory: %s\n",
                     std::strerror(errno));
        return 1;
    }
    std::filesystem::path dataDir = here;
    std::free(here);
    installSignalHandlers();
    TerminalPresenter terminal;
    Console console(terminal);
    App app(console, dataDir);
    terminal.followRoles([&app] {
        const ColorRoles& r = app.colors();
        return AttributeRoles{r.normal, r.highlight, r.accent};
    });
    std::string report;
    if (!startUp(app, report)) {
        std::fprintf(stderr, "quendal: %s\n", report.c_str());
        endByQuitSignal();
        return 1;
    }
    runScreens(app);
    terminal.shutdown();
    if (!app.exitNote.empty()) std::fprintf(stderr, "%s\n", app.exitNote.c_str());
    endByQuitSignal();
    // Work the emergency save could not keep makes a failed run.
    return app.workLost ? 1 : 0;
}
