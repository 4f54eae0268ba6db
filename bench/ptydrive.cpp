// Runs a program on a pseudo-terminal and measures it, step by step, from a
// small script (bench/*.bench). Used by bench/run.sh; prints figures and
// never fails because something is slow.
//
//   quendal_ptydrive [--dir DIR] [--env NAME=VALUE]... [--size ROWSxCOLS]
//                    [--idle SECONDS] SCRIPT -- PROGRAM [ARGS...]
//
// Script lines (words split at blanks, "quoted words" allowed, # comments):
//   first-frame LABEL [GOAL]        time from the start to the end of the first
//                                   burst of output (quiet for 100 ms)
//   wait-text TEXT [SECONDS]        until the output since the last step holds TEXT
//   wait-quiet MS                   until no output for MS milliseconds
//   sleep MS                        reading output meanwhile
//   send KEYS                       keys in the tests' notation: text, <Down>,
//                                   <Enter>, <Esc>, <F1>..<F10>, <lt> …
//   key LABEL KEYS REPEAT [GOAL]    sends KEYS REPEAT times; for each, the bytes
//                                   written in answer and the time from the
//                                   send to the last of them (quiet for 30 ms)
//   idle-cpu LABEL SECONDS [GOAL]   CPU time used while nothing is sent
//   rss LABEL [GOAL]                peak and current resident memory
//   bursts LABEL SECONDS [GOAL]     separate bursts of output (100 ms of quiet
//                                   apart) and their bytes while nothing is sent
//   timed-text LABEL KEYS TEXT [GOAL]  sends KEYS; the time until TEXT has
//                                   appeared and the output has then gone quiet
//   expect-exit [SECONDS]           until the program ends; its status
// GOAL is free text printed beside the figure, e.g. "<=80B".
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double msBetween(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

struct Child {
    int fd = -1;
    pid_t pid = -1;
    bool exited = false;
    int status = 0;
    std::string output;  // every byte the program wrote
    Clock::time_point started, firstByte, lastByte;
    bool anyByte = false;
    rusage usage{};  // once it has ended

    // Reads what arrives within timeoutMs (one poll); false on a timeout.
    bool pump(int timeoutMs) {
        if (fd < 0) return false;
        pollfd p{fd, POLLIN, 0};
        const int r = poll(&p, 1, timeoutMs);
        if (r <= 0) {
            reap();
            return false;
        }
        char buf[65536];
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n > 0) {
            lastByte = Clock::now();
            if (!anyByte) firstByte = lastByte, anyByte = true;
            output.append(buf, std::size_t(n));
            return true;
        }
        if (n < 0 && errno == EINTR) return true;
        close(fd);  // EIO: the program closed the terminal
        fd = -1;
        reap();
        return false;
    }

    void reap() {
        if (exited || pid < 0) return;
        int st = 0;
        if (wait4(pid, &st, WNOHANG, &usage) == pid) exited = true, status = st;
    }

    // Reads until nothing arrived for quietMs (or maxMs passed).
    void waitQuiet(int quietMs, int maxMs = 10000) {
        const auto end = Clock::now() + std::chrono::milliseconds(maxMs);
        auto quietFrom = Clock::now();
        while (Clock::now() < end && fd >= 0) {
            if (pump(quietMs)) {
                quietFrom = Clock::now();
            } else if (msBetween(quietFrom, Clock::now()) >= quietMs) {
                return;
            }
        }
    }

    void sleepReading(int ms) {
        const auto end = Clock::now() + std::chrono::milliseconds(ms);
        while (fd >= 0) {
            const double left = msBetween(Clock::now(), end);
            if (left <= 0) break;
            pump(int(left) + 1);
        }
    }

    void send(const std::string& bytes) {
        if (fd >= 0 && write(fd, bytes.data(), bytes.size()) < 0) std::perror("write");
    }
};

const std::map<std::string, std::string>& keyNames() {
    static const std::map<std::string, std::string> names = {
        {"Enter", "\r"},     {"Esc", "\x1b"},     {"Tab", "\t"},      {"BS", "\x7f"},
        {"Space", " "},      {"lt", "<"},         {"Up", "\x1b[A"},   {"Down", "\x1b[B"},
        {"Right", "\x1b[C"}, {"Left", "\x1b[D"},  {"Home", "\x1b[H"}, {"End", "\x1b[F"},
        {"PgUp", "\x1b[5~"}, {"PgDn", "\x1b[6~"}, {"Ins", "\x1b[2~"}, {"Del", "\x1b[3~"},
        {"F1", "\x1bOP"},    {"F2", "\x1bOQ"},    {"F3", "\x1bOR"},   {"F4", "\x1bOS"},
        {"F5", "\x1b[15~"},  {"F6", "\x1b[17~"},  {"F7", "\x1b[18~"}, {"F8", "\x1b[19~"},
        {"F9", "\x1b[20~"},  {"F10", "\x1b[21~"},
    };
    return names;
}

// The tests' key notation as the bytes xterm sends.
std::string keyBytes(const std::string& keys) {
    std::string out;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (keys[i] != '<') {
            out += keys[i];
            continue;
        }
        const auto close = keys.find('>', i);
        const std::string name = keys.substr(i + 1, close - i - 1);
        if (close == std::string::npos) {
            out += keys.substr(i);
            break;
        }
        i = close;
        if (!name.empty() && name[0] == '#') {
            out += char(std::atoi(name.c_str() + 1));
        } else if (auto it = keyNames().find(name); it != keyNames().end()) {
            out += it->second;
        } else {
            std::fprintf(stderr, "ptydrive: unknown key <%s>\n", name.c_str());
        }
    }
    return out;
}

std::vector<std::string> words(const std::string& line) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        if (i >= line.size() || line[i] == '#') break;
        std::string w;
        if (line[i] == '"') {
            for (++i; i < line.size() && line[i] != '"'; ++i) w += line[i];
            ++i;
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t') w += line[i++];
        }
        out.push_back(w);
    }
    return out;
}

std::string procField(pid_t pid, const char* file, const char* key) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/" + file);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0) return line.substr(std::strlen(key));
    return {};
}

// CPU seconds of the process: from /proc/PID/stat (clock ticks) and from
// /proc/PID/schedstat (nanoseconds, finer).
struct Cpu {
    double ticksSeconds = -1, schedSeconds = -1;
};
Cpu cpuOf(pid_t pid) {
    Cpu c;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string s((std::istreambuf_iterator<char>(stat)), {});
    if (auto close = s.rfind(')'); close != std::string::npos) {
        std::istringstream rest(s.substr(close + 2));
        std::vector<std::string> f;
        for (std::string w; rest >> w;) f.push_back(w);
        // f[0] is field 3 (state); utime and stime are fields 14 and 15.
        if (f.size() > 12)
            c.ticksSeconds = (std::stod(f[11]) + std::stod(f[12])) / double(sysconf(_SC_CLK_TCK));
    }
    std::ifstream sched("/proc/" + std::to_string(pid) + "/schedstat");
    double ns = 0;
    if (sched >> ns) c.schedSeconds = ns / 1e9;
    return c;
}

// The bytes of an answer, readable, on stderr (PTYDRIVE_SHOW=1).
void showBytes(const std::string& bytes) {
    for (unsigned char c : bytes) {
        if (c == 0x1b)
            std::fputs("\\e", stderr);
        else if (c < 32 || c == 127)
            std::fprintf(stderr, "\\x%02x", c);
        else
            std::fputc(c, stderr);
    }
    std::fputc('\n', stderr);
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void figure(const std::string& label, const std::string& value, const std::string& goal) {
    std::printf("%-28s %-34s %s\n", label.c_str(), value.c_str(),
                goal.empty() ? "" : ("goal " + goal).c_str());
    std::fflush(stdout);
}

std::string fmt(const char* f, double a) {
    char buf[128];
    std::snprintf(buf, sizeof buf, f, a);
    return buf;
}

int usage() {
    std::fprintf(stderr,
                 "usage: quendal_ptydrive [--dir DIR] [--env NAME=VALUE]... [--size ROWSxCOLS] "
                 "[--idle SECONDS] SCRIPT -- PROGRAM [ARGS...]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string dir = ".", script;
    std::vector<std::string> env;
    int rows = 25, cols = 80;
    double idleOverride = -1;
    int i = 1;
    for (; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--") {
            ++i;
            break;
        }
        if (a == "--dir" && i + 1 < argc)
            dir = argv[++i];
        else if (a == "--env" && i + 1 < argc)
            env.push_back(argv[++i]);
        else if (a == "--size" && i + 1 < argc)
            std::sscanf(argv[++i], "%dx%d", &rows, &cols);
        else if (a == "--idle" && i + 1 < argc)
            idleOverride = std::atof(argv[++i]);
        else if (script.empty())
            script = a;
        else
            return usage();
    }
    if (script.empty() || i >= argc) return usage();
    std::ifstream scriptIn(script);
    if (!scriptIn) {
        std::fprintf(stderr, "ptydrive: cannot read %s\n", script.c_str());
        return 2;
    }

    Child child;
    winsize ws{};
    ws.ws_row = (unsigned short)rows;
    ws.ws_col = (unsigned short)cols;
    child.started = Clock::now();
    child.pid = forkpty(&child.fd, nullptr, nullptr, &ws);
    if (child.pid < 0) {
        std::perror("forkpty");
        return 2;
    }
    if (child.pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(126);
        for (auto& e : env) putenv(e.data());
        execv(argv[i], argv + i);
        _exit(127);
    }

    std::size_t mark = 0;  // where the output of the current step starts
    std::string line;
    while (std::getline(scriptIn, line)) {
        const auto w = words(line);
        if (w.empty()) continue;
        const std::string& cmd = w[0];
        auto arg = [&](std::size_t k, const std::string& dflt = "") {
            return k < w.size() ? w[k] : dflt;
        };

        if (cmd == "first-frame") {
            while (!child.anyByte && child.fd >= 0 &&
                   msBetween(child.started, Clock::now()) < 10000)
                child.pump(1000);
            const std::size_t from = mark;
            child.waitQuiet(100);
            figure(arg(1) + " (first frame)",
                   fmt("%.2f ms", msBetween(child.started, child.lastByte)) +
                       fmt(" (first byte %.2f ms, ", msBetween(child.started, child.firstByte)) +
                       std::to_string(child.output.size() - from) + " B)",
                   arg(2));
            mark = child.output.size();
        } else if (cmd == "wait-text") {
            const std::string text = arg(1);
            const auto end = Clock::now() +
                             std::chrono::milliseconds(int(std::atof(arg(2, "10").c_str()) * 1000));
            while (child.output.find(text, mark) == std::string::npos && Clock::now() < end &&
                   child.fd >= 0)
                child.pump(50);
            if (child.output.find(text, mark) == std::string::npos)
                std::fprintf(stderr, "ptydrive: warning: \"%s\" did not appear\n", text.c_str());
            mark = child.output.size();
        } else if (cmd == "wait-quiet") {
            child.waitQuiet(std::atoi(arg(1, "100").c_str()));
            mark = child.output.size();
        } else if (cmd == "sleep") {
            child.sleepReading(std::atoi(arg(1, "100").c_str()));
            mark = child.output.size();
        } else if (cmd == "send") {
            mark = child.output.size();
            child.send(keyBytes(arg(1)));
        } else if (cmd == "key") {
            const std::string bytes = keyBytes(arg(2));
            const int repeat = std::max(1, std::atoi(arg(3, "1").c_str()));
            std::vector<double> latency, sizes;
            child.waitQuiet(50);
            for (int r = 0; r < repeat && child.fd >= 0; ++r) {
                const std::size_t before = child.output.size();
                const auto sent = Clock::now();
                child.send(bytes);
                while (child.output.size() == before && child.fd >= 0 &&
                       msBetween(sent, Clock::now()) < 2000)
                    child.pump(100);
                if (child.output.size() == before) continue;  // no answer
                child.waitQuiet(30);
                latency.push_back(msBetween(sent, child.lastByte));
                if (r == 0 && std::getenv("PTYDRIVE_SHOW")) showBytes(child.output.substr(before));
                sizes.push_back(double(child.output.size() - before));
            }
            if (latency.empty()) {
                figure(arg(1), "no answer to the key", arg(4));
            } else {
                figure(arg(1) + " (bytes)",
                       fmt("median %.0f B", median(sizes)) +
                           fmt(", min %.0f", *std::min_element(sizes.begin(), sizes.end())) +
                           fmt(", max %.0f", *std::max_element(sizes.begin(), sizes.end())),
                       arg(4));
                figure(arg(1) + " (latency)",
                       fmt("median %.3f ms", median(latency)) +
                           fmt(", max %.3f", *std::max_element(latency.begin(), latency.end())) +
                           fmt(" (n=%.0f)", double(latency.size())),
                       arg(5));
            }
            mark = child.output.size();
        } else if (cmd == "idle-cpu") {
            const double seconds =
                idleOverride > 0 ? idleOverride : std::atof(arg(2, "60").c_str());
            const Cpu before = cpuOf(child.pid);
            const std::size_t bytesBefore = child.output.size();
            child.sleepReading(int(seconds * 1000));
            const Cpu after = cpuOf(child.pid);
            std::string detail = " (";
            if (after.schedSeconds > before.schedSeconds)  // some kernels keep no schedstats
                detail += fmt("scheduler %.6f s, ", after.schedSeconds - before.schedSeconds);
            figure(arg(1) + fmt(" (CPU in %.0f s idle)", seconds),
                   fmt("%.3f s", after.ticksSeconds - before.ticksSeconds) + detail +
                       std::to_string(child.output.size() - bytesBefore) + " B written)",
                   arg(3));
            mark = child.output.size();
        } else if (cmd == "bursts") {
            const double seconds = std::atof(arg(2, "30").c_str());
            const auto end = Clock::now() + std::chrono::milliseconds(int(seconds * 1000));
            const std::size_t bytesBefore = child.output.size();
            int bursts = 0;
            auto lastSeen = Clock::now() - std::chrono::seconds(1);
            while (child.fd >= 0 && Clock::now() < end) {
                const std::size_t before = child.output.size();
                child.pump(std::max(1, int(msBetween(Clock::now(), end))));
                if (child.output.size() == before) continue;
                if (msBetween(lastSeen, child.lastByte) >= 100) ++bursts;
                lastSeen = child.lastByte;
            }
            const double bytes = double(child.output.size() - bytesBefore);
            figure(arg(1) + fmt(" (in %.0f s)", seconds),
                   std::to_string(bursts) + " redraws" + fmt(", %.0f B", bytes) +
                       fmt(" (%.1f B/s)", bytes / seconds),
                   arg(3));
            mark = child.output.size();
        } else if (cmd == "timed-text") {
            const std::string text = arg(3);
            child.waitQuiet(50);
            const std::size_t from = child.output.size();
            const auto sent = Clock::now();
            child.send(keyBytes(arg(2)));
            while (child.output.find(text, from) == std::string::npos && child.fd >= 0 &&
                   msBetween(sent, Clock::now()) < 10000)
                child.pump(50);
            if (child.output.find(text, from) == std::string::npos) {
                figure(arg(1), "\"" + text + "\" did not appear", arg(4));
            } else {
                child.waitQuiet(30);
                figure(arg(1), fmt("%.2f ms", msBetween(sent, child.lastByte)) + " (" +
                                   std::to_string(child.output.size() - from) + " B)",
                       arg(4));
            }
            mark = child.output.size();
        } else if (cmd == "rss") {
            const std::string hwm = procField(child.pid, "status", "VmHWM:");
            const std::string rss = procField(child.pid, "status", "VmRSS:");
            const double hwmKb = std::atof(hwm.c_str()), rssKb = std::atof(rss.c_str());
            figure(arg(1) + " (peak resident)",
                   fmt("%.2f MB", hwmKb / 1024) + fmt(" (now %.2f MB)", rssKb / 1024), arg(2));
        } else if (cmd == "expect-exit") {
            const auto end = Clock::now() +
                             std::chrono::milliseconds(int(std::atof(arg(1, "10").c_str()) * 1000));
            while (!child.exited && Clock::now() < end) {
                if (child.fd >= 0)
                    child.pump(50);
                else
                    usleep(10000);
                child.reap();
            }
            if (child.exited) {
                // CPU over the whole run, to the microsecond: a bound for the idle figure.
                const auto& u = child.usage;
                const double cpuMs = double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 +
                                     double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
                figure("whole run",
                       fmt("%.2f ms CPU", cpuMs) +
                           fmt(", %.2f MB peak resident", double(u.ru_maxrss) / 1024),
                       "");
            }
            if (!child.exited)
                figure("exit", "still running", "");
            else if (WIFEXITED(child.status))
                figure("exit", "status " + std::to_string(WEXITSTATUS(child.status)), "");
            else
                figure("exit", "signal " + std::to_string(WTERMSIG(child.status)), "");
        } else {
            std::fprintf(stderr, "ptydrive: unknown step \"%s\"\n", cmd.c_str());
        }
    }
    if (!child.exited) {
        kill(child.pid, SIGTERM);
        child.sleepReading(500);
        child.reap();
        if (!child.exited) kill(child.pid, SIGKILL), waitpid(child.pid, nullptr, 0);
    }
    return 0;
}
