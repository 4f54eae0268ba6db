// quendal: started in its data directory, which holds QDLCOLOR.DAT.
#include <cstdio>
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
    // reported as the settings are; the throwing form of current_path would
    // end the program with the runtime's words, and costs it some 4 KB.
    std::error_code noDirectory;
    std::filesystem::path dataDir = std::filesystem::current_path(noDirectory);
    if (noDirectory) {
        std::fprintf(stderr, "quendal: cannot get the current directory: %s\n",
                     std::strerror(noDirectory.value()));
        return 1;
    }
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
