#pragma once
// The signal side of the terminal presenter, kept free of curses: flags that
// the handlers set, a self-pipe that wakes a blocked wait, and what a crash
// handler needs to give the terminal back. Private to the presenter.
#include <string_view>

namespace quendal::term {

// Installs the handlers once (installSignalHandlers() calls this).
void installHandlers();

// A signal that ends the run has arrived (SIGTERM, SIGHUP, SIGINT, SIGUSR1 …
// every one that would end the process by default): input has ended.
bool stopRequested();
// A SIGWINCH has arrived since the last call.
bool takeResize();
// A SIGCONT has arrived since the last call: the screen needs drawing afresh.
bool takeResume();
// Readable after any of these signals, so poll() on it wakes; -1 before
// installHandlers().
int wakeFd();
void drainWake();

// Before ncurses starts: keeps the terminal settings of fd for a crash.
void saveTerminal(int fd);
// Once ncurses runs: the bytes that end its modes (sgr0, cnorm, rmcup), which
// a crash writes to standard output.
void setRestoreBytes(std::string_view bytes);
// Whether a crash must restore the terminal (ncurses is running).
void setTerminalActive(bool active);

}  // namespace quendal::term
