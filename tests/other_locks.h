#pragma once
// Locks of other processes, for the tests of the locks between copies: a
// child stopped while it holds something (as a copy stopped in a save, or
// another program's locks), and a step run in a child with a time limit, so
// that a question or a wait that never ends fails its test rather than
// hanging the suite.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace quendal::test {

// fn's answer, asked in a child: "timed out" where none came within limit.
inline std::string answerWithin(std::chrono::milliseconds limit,
                                const std::function<std::string()>& fn) {
    int out[2];
    if (pipe(out) != 0) return "no pipe";
    const pid_t child = fork();
    if (child == 0) {
        close(out[0]);
        const std::string answer = fn();
        (void)!write(out[1], answer.data(), answer.size());
        _exit(0);
    }
    close(out[1]);
    std::string answer;
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        pollfd ready{out[0], POLLIN, 0};
        const int polled = left.count() > 0 ? poll(&ready, 1, int(left.count())) : 0;
        if (polled < 0 && errno == EINTR) continue;
        if (polled == 0) {
            kill(child, SIGKILL);
            answer = "timed out";
            break;
        }
        char buf[256];
        const ssize_t n = read(out[0], buf, sizeof buf);
        if (n > 0)
            answer.append(buf, std::size_t(n));
        else if (n == 0 || errno != EINTR)
            break;
    }
    close(out[0]);
    waitpid(child, nullptr, 0);
    return answer;
}

// A child that runs hold() and then stops itself with SIGSTOP; it is stopped
// (or ended, where hold() ended it) when this returns. SIGKILL ends it.
inline pid_t stoppedChild(const std::function<void()>& hold) {
    const pid_t child = fork();
    if (child == 0) {
        hold();
        raise(SIGSTOP);
        for (;;) pause();
    }
    int status = 0;
    while (waitpid(child, &status, WUNTRACED) < 0 && errno == EINTR) {
    }
    return child;
}

inline void endChild(pid_t child) {
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
}

struct LockRange {
    short type;           // F_RDLCK or F_WRLCK
    off_t start, length;  // length 0: to the end of the file and beyond
};

// Locks as any program places them (fcntl F_SETLK, the process's own), on
// path opened for reading only where all are shared, as a user who may only
// read the file can. The locks last as long as the process; one that meets
// another's lock is not placed.
inline void placeLocks(const std::filesystem::path& path, const std::vector<LockRange>& locks) {
    const bool write = std::any_of(locks.begin(), locks.end(),
                                   [](const LockRange& r) { return r.type == F_WRLCK; });
    const int fd = open(path.c_str(), write ? O_RDWR : O_RDONLY);
    for (const LockRange& r : locks) {
        struct flock lock {};
        lock.l_type = r.type;
        lock.l_whence = SEEK_SET;
        lock.l_start = r.start;
        lock.l_len = r.length;
        (void)fcntl(fd, F_SETLK, &lock);
    }
}

}  // namespace quendal::test
