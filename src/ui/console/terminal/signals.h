#pragma once
// The signal side of the terminal presenter, kept free of terminfo: flags
// that the handlers set, a self-pipe that wakes a blocked wait, and what a
// crash or a stop needs to give the terminal back. Private to the presenter.
#include <string_view>

namespace quendal::term {

// Installs the handlers once (installSignalHandlers() calls this).
void installHandlers();

// A signal that ends the run has arrived (SIGTERM, SIGHUP, SIGINT, SIGUSR1 …
// every one that would end the process by default): input has ended.
bool stopRequested();
// Of those, a SIGQUIT: the program ends by it once its work is kept.
bool quitRequested();
// A SIGWINCH has arrived since the last call.
bool takeResize();
// A SIGCONT has arrived since the last call: the screen needs drawing afresh.
bool takeResume();
// Readable after any of these signals, so poll() on it wakes; -1 before
// installHandlers().
int wakeFd();
void drainWake();

// Before the screen starts: keeps the terminal settings of fd, to give back.
void saveTerminal(int fd);
// Sets the saved settings' raw form: no echo, no line editing, no signals
// from keys, no CR/NL translation. False if the terminal refuses them.
bool enterRawMode();
// Puts the saved settings back.
void restoreModes();
// The bytes that end the screen's modes (sgr0, cnorm, rmcup), which a crash
// or a stop writes to standard output.
void setRestoreBytes(std::string_view bytes);
// The bytes that start them again (smcup …), written on continuing after a stop.
void setResumeBytes(std::string_view bytes);
// Whether a crash or a stop must restore the terminal (the screen is showing).
void setTerminalActive(bool active);

}  // namespace quendal::term
