#pragma once
// The presenter for a real terminal, described by terminfo. The screen starts
// at the first present or key read, so a program that stops before drawing
// leaves the terminal untouched; the destructor, the signal handlers and a
// crash all restore it.
#include <functional>
#include <memory>
#include <string>

#include "ui/console/frame_writer.h"
#include "ui/console/presenter.h"

namespace quendal {

class TerminalPresenter : public Presenter {
public:
    TerminalPresenter();
    ~TerminalPresenter() override;
    TerminalPresenter(const TerminalPresenter&) = delete;
    TerminalPresenter& operator=(const TerminalPresenter&) = delete;

    void present(const Screen& screen) override;
    void presentNow(const Screen& screen) override;
    std::optional<Key> readKey(int timeoutMs) override;
    void beep() override;
    void beepWithNextFrame() override;
    LocalTime now() override;
    void sleep(double seconds) override;

    // Where the roles' colours are read at every frame, for a terminal
    // without colours (fewer than 8, or NO_COLOR set), which shows the roles
    // by attributes; the setup menu may change them between frames.
    void followRoles(std::function<AttributeRoles()> roles);
    // Shows a final frame, then gives the terminal back.
    void shutdown();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Why the program cannot run here, as the one line to report ("quendal: TERM
// is not set; ..."): TERM unset, unknown or unable to move the cursor, or
// standard input or output not a terminal. Empty when it can. Reads terminfo
// and writes nothing.
std::string terminalProblem();

// Installs the handlers for SIGTERM, SIGHUP and SIGINT (they only set a flag
// that ends input), for SIGQUIT (the same, and the end by it afterwards) and
// for fatal signals (restore the terminal, re-raise). Called before the
// screen starts.
void installSignalHandlers();

// After a SIGQUIT, once the program has kept its work and given the terminal
// back: ends the process by that signal, as its default action would (a core
// dump, exit status 128 + 3). Returns at once when there was none.
void endByQuitSignal();

}  // namespace quendal
