#pragma once
// The presenter for a real terminal, described by terminfo. The screen starts
// at the first present or key read, so a program that stops before drawing
// leaves the terminal untouched; the destructor, the signal handlers and a
// crash all restore it.
#include <memory>

#include "ui/console/presenter.h"

namespace quendal {

class TerminalPresenter : public Presenter {
public:
    TerminalPresenter();
    ~TerminalPresenter() override;
    TerminalPresenter(const TerminalPresenter&) = delete;
    TerminalPresenter& operator=(const TerminalPresenter&) = delete;

    void present(const Screen& screen) override;
    std::optional<Key> readKey(int timeoutMs) override;
    void beep() override;
    LocalTime now() override;
    void sleep(double seconds) override;

    // Shows a final frame, then gives the terminal back.
    void shutdown();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Installs the handlers for SIGTERM, SIGHUP and SIGINT (they only set a flag
// that ends input) and for fatal signals (restore the terminal, re-raise).
// Called before the screen starts.
void installSignalHandlers();

}  // namespace quendal
