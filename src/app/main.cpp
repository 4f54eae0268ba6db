// quendal: started in its data directory, which holds QDLCOLOR.DAT.
#include <cstdio>
#include <filesystem>

#include "app/command_line.h"
#include "app/run.h"
#include "ui/console/terminal/terminal_presenter.h"

int main(int argc, char** argv) {
    using namespace quendal;
    if (auto status = handleCommandLine(argc, argv, stdout, stderr)) return *status;
    installSignalHandlers();
    TerminalPresenter terminal;
    Console console(terminal);
    App app(console, std::filesystem::current_path());
    std::string report;
    if (!startUp(app, report)) {
        std::fprintf(stderr, "quendal: %s\n", report.c_str());
        return 1;
    }
    runScreens(app);
    terminal.shutdown();
    if (!app.exitNote.empty()) std::fprintf(stderr, "%s\n", app.exitNote.c_str());
    return 0;
}
