#include "ui/console/terminal/signals.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>

#include "ui/console/terminal/terminal_presenter.h"
#include "ui/console/write_all.h"

namespace quendal {

namespace term {

namespace {

volatile std::sig_atomic_t stopFlag = 0;
volatile std::sig_atomic_t quitFlag = 0;
volatile std::sig_atomic_t resizeFlag = 0;
volatile std::sig_atomic_t resumeFlag = 0;
int wakePipe[2] = {-1, -1};
bool installed = false;

// For the crash and stop handlers: only plain data, read with
// async-signal-safe calls.
int savedFd = -1;
struct termios savedTermios;
struct termios rawTermios;
bool rawSet = false;
char restoreBytes[256];
std::size_t restoreLength = 0;
char resumeBytes[256];
std::size_t resumeLength = 0;
volatile std::sig_atomic_t terminalActive = 0;

void wake() {
    const int saved = errno;
    static constexpr char byte = 0;
    if (wakePipe[1] >= 0) writeAll(wakePipe[1], {&byte, 1});  // a full pipe already wakes
    errno = saved;
}

void onStop(int) {
    stopFlag = 1;
    wake();
}

void onResize(int) {
    resizeFlag = 1;
    wake();
}

void onResume(int) {
    resumeFlag = 1;
    wake();
}

void handle(int sig, void (*handler)(int), int flags) {
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = flags;  // never SA_RESTART: a blocked poll() must return
    sigaction(sig, &sa, nullptr);
}

// Gives the terminal back, then lets the signal do what it does by default
// (SA_RESETHAND has already restored the default action).
void onFatal(int sig) {
    if (terminalActive && savedFd >= 0) {
        writeAll(STDOUT_FILENO, {restoreBytes, restoreLength});  // where the screen is written
        tcsetattr(savedFd, TCSANOW, &savedTermios);
    }
    raise(sig);
}

// SIGQUIT, sent on purpose: the loop ends as for SIGTERM, so unsaved work is
// kept, and the program then ends by the signal. A second one while the loop
// has not answered (a program that hangs) ends it at once, as before.
void onQuit(int sig) {
    if (quitFlag) {
        handle(sig, SIG_DFL, 0);
        onFatal(sig);
        return;
    }
    quitFlag = 1;
    onStop(sig);
}

// A stop (kill -TSTP; the keys send none in raw mode): the shell gets its
// terminal back while the program is stopped, and the screen returns with
// it. SIGCONT's own handler then has the screen drawn afresh.
void onSuspend(int) {
    const int saved = errno;
    const bool active = terminalActive && savedFd >= 0;
    if (active) {
        writeAll(STDOUT_FILENO, {restoreBytes, restoreLength});
        tcsetattr(savedFd, TCSADRAIN, &savedTermios);
    }
    std::signal(SIGTSTP, SIG_DFL);
    sigset_t tstp;
    sigemptyset(&tstp);
    sigaddset(&tstp, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &tstp, nullptr);
    raise(SIGTSTP);  // stopped here until SIGCONT
    handle(SIGTSTP, onSuspend, 0);
    if (active && terminalActive) {
        if (rawSet) tcsetattr(savedFd, TCSADRAIN, &rawTermios);
        writeAll(STDOUT_FILENO, {resumeBytes, resumeLength});
    }
    resumeFlag = 1;
    wake();
    errno = saved;
}

// Requests to end, whatever their name: SIGXCPU warns of the CPU limit
// before the kernel's SIGKILL, which leaves time to end cleanly.
constexpr int endingSignals[] = {
    SIGTERM,   SIGHUP, SIGINT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU,
#ifdef SIGPOLL
    SIGPOLL,
#endif
#ifdef SIGIO
    SIGIO,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGLOST
    SIGLOST,
#endif
};

// Faults, and the signals that ask for a core dump: they still dump one.
constexpr int faultSignals[] = {
    SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGSYS, SIGTRAP,
#ifdef SIGEMT
    SIGEMT,
#endif
};

}  // namespace

void installHandlers() {
    if (installed) return;
    installed = true;
    if (pipe(wakePipe) == 0) {
        for (int fd : wakePipe) {
            fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
            fcntl(fd, F_SETFD, FD_CLOEXEC);
        }
    }
    // Every signal that would end the process by default ends the run the
    // way a hang-up does: the loop stops, the terminal is given back and the
    // program ends through its usual path.
    for (int sig : endingSignals) handle(sig, onStop, 0);
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) handle(sig, onStop, 0);
    handle(SIGWINCH, onResize, 0);
    handle(SIGCONT, onResume, 0);
    // A shell without job control has the stop ignored; it stays so.
    struct sigaction tstp;
    if (sigaction(SIGTSTP, nullptr, &tstp) == 0 && tstp.sa_handler == SIG_DFL)
        handle(SIGTSTP, onSuspend, 0);
    // Past a file-size limit, or into a pipe nobody reads (a printer file
    // that is a FIFO, say), a write then fails and is reported, instead of
    // the program being killed with the file in memory.
    std::signal(SIGXFSZ, SIG_IGN);
    std::signal(SIGPIPE, SIG_IGN);
    for (int sig : faultSignals) handle(sig, onFatal, SA_RESETHAND | SA_NODEFER);
    handle(SIGQUIT, onQuit, SA_NODEFER);
}

bool stopRequested() {
    return stopFlag != 0;
}

bool quitRequested() {
    return quitFlag != 0;
}

bool takeResize() {
    if (!resizeFlag) return false;
    resizeFlag = 0;
    return true;
}

bool takeResume() {
    if (!resumeFlag) return false;
    resumeFlag = 0;
    return true;
}

int wakeFd() {
    return wakePipe[0];
}

void drainWake() {
    char buf[64];
    while (wakePipe[0] >= 0 && read(wakePipe[0], buf, sizeof buf) > 0) {
    }
}

void saveTerminal(int fd) {
    if (tcgetattr(fd, &savedTermios) == 0) savedFd = fd;
}

bool enterRawMode() {
    if (savedFd < 0) return false;
    struct termios t = savedTermios;
    t.c_lflag &= tcflag_t(~(ICANON | ISIG | IEXTEN | ECHO | ECHONL));
    t.c_iflag &= tcflag_t(~(IXON | BRKINT | PARMRK | ICRNL | INLCR | IGNCR));
    t.c_oflag &= tcflag_t(~ONLCR);
#ifdef TABDLY
    t.c_oflag &= tcflag_t(~TABDLY);  // tabs are sent as they are
#endif
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    rawTermios = t;
    rawSet = true;
    return tcsetattr(savedFd, TCSADRAIN, &rawTermios) == 0;
}

void restoreModes() {
    if (savedFd >= 0) tcsetattr(savedFd, TCSADRAIN, &savedTermios);
}

void setRestoreBytes(std::string_view bytes) {
    restoreLength = std::min(bytes.size(), sizeof restoreBytes);
    std::memcpy(restoreBytes, bytes.data(), restoreLength);
}

void setResumeBytes(std::string_view bytes) {
    resumeLength = std::min(bytes.size(), sizeof resumeBytes);
    std::memcpy(resumeBytes, bytes.data(), resumeLength);
}

void setTerminalActive(bool active) {
    terminalActive = active ? 1 : 0;
}

}  // namespace term

void installSignalHandlers() {
    term::installHandlers();
}

void endByQuitSignal() {
    if (!term::quitRequested()) return;
    std::signal(SIGQUIT, SIG_DFL);
    sigset_t quit;
    sigemptyset(&quit);
    sigaddset(&quit, SIGQUIT);
    sigprocmask(SIG_UNBLOCK, &quit, nullptr);
    raise(SIGQUIT);
}

}  // namespace quendal
