// Runs a program on a pseudo-terminal and measures it, step by step, from a
// small script (bench/*.bench). Used by bench/run.sh; prints figures and
// never fails because something is slow.
//
//   quendal_ptydrive [--dir DIR] [--env NAME=VALUE]... [--size ROWSxCOLS]
//                    [--idle SECONDS] [--figures FILE] [--tag NAME]
//                    SCRIPT -- PROGRAM [ARGS...]
//   quendal_ptydrive --report FILE...
//
// Script lines (words split at blanks, "quoted words" allowed, # comments):
//   first-frame LABEL [GOAL]        time from the start to the end of the first
//                                   burst of output (quiet for 100 ms)
//   wait-text TEXT [SECONDS]        until the output since the last step holds TEXT
//   wait-quiet MS                   until no output for MS milliseconds
//   sleep MS                        reading output meanwhile
//   send KEYS                       keys in the tests' notation: text, <Down>,
//                                   <Enter>, <Esc>, <F1>..<F10>, <lt> …
//   key LABEL KEYS REPEAT [GOAL] [GOAL]  sends KEYS REPEAT times; for each, the
//                                   bytes written in answer and the time from
//                                   the send to the last of them (quiet for
//                                   30 ms). Keys are sent clear of the turn of
//                                   a second, and an answer that spans one is
//                                   left out, so a clock's redraw never counts.
//   idle-cpu LABEL SECONDS [GOAL]   CPU time used while nothing is sent, from
//                                   the scheduler's nanoseconds, per minute
//   rss LABEL [GOAL]  (or mem)      proportional and unique memory (PSS, USS)
//                                   and the peak resident set
//   bursts LABEL SECONDS [GOAL]     separate bursts of output (100 ms of quiet
//                                   apart) and their bytes while nothing is sent
//   timed-text LABEL KEYS TEXT [GOAL]  sends KEYS; the time until TEXT has
//                                   appeared and the output has then gone quiet
//   expect-exit [SECONDS]           until the program ends; its status
// GOAL is printed beside the figure, e.g. "<=80B"; a goal "<=" NUMBER UNIT in
// the figure's kind of unit is also checked in the report.
//
// --figures appends every figure to FILE as a line of tab-separated fields
// (tag, label, value, unit, goal); --report reads such files, from rounds of
// one script or from several programs (tags), and prints a Markdown table:
// the median of each figure with its min and max and, where several programs
// ran, the ratio to the best of them. A goal "<=TAG" or "<=best" there
// compares the first program with another one or with the best of the rest
// (variants of the first, tagged FIRST-NAME, left out).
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
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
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

    // Sends keys as xterm would: cursor keys as ESC O A … once the program
    // has switched the terminal to application cursor keys (DECCKM), as
    // ncurses programs do with keypad().
    void send(std::string bytes) {
        const auto on = output.rfind("\x1b[?1h"), off = output.rfind("\x1b[?1l");
        if (on != std::string::npos && (off == std::string::npos || off < on)) {
            for (std::size_t i = 0; i + 2 < bytes.size(); ++i)
                if (bytes.compare(i, 2, "\x1b[") == 0 && std::strchr("ABCDHF", bytes[i + 2]))
                    bytes[i + 1] = 'O';
        }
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

// CPU seconds of the program from /proc/PID/schedstat: the scheduler's
// nanoseconds on a CPU, which see the short wake-ups that 10 ms ticks miss.
// It counts the main thread; the programs measured have no other.
double schedSeconds(pid_t pid) {
    std::ifstream sched("/proc/" + std::to_string(pid) + "/schedstat");
    double ns = -1;
    if (!(sched >> ns)) return -1;
    return ns / 1e9;
}

// Memory in kB: the proportional set (shared pages divided among the
// processes that map them), the unique set (private pages) and the peak
// resident set.
struct Memory {
    double pss = -1, uss = -1, peakRss = -1, rss = -1;
};
Memory memoryOf(pid_t pid) {
    Memory m;
    const std::string rollup = "smaps_rollup";
    auto kb = [&](const char* key) {
        const std::string v = procField(pid, rollup.c_str(), key);
        return v.empty() ? -1.0 : std::atof(v.c_str());
    };
    m.pss = kb("Pss:");
    const double clean = kb("Private_Clean:"), dirty = kb("Private_Dirty:");
    if (clean >= 0 && dirty >= 0) m.uss = clean + dirty;
    m.peakRss = std::atof(procField(pid, "status", "VmHWM:").c_str());
    m.rss = std::atof(procField(pid, "status", "VmRSS:").c_str());
    return m;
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

std::string fmt(const char* f, double a) {
    char buf[128];
    std::snprintf(buf, sizeof buf, f, a);
    return buf;
}

// Enough digits to read, few enough to compare at a glance.
std::string number(double v) {
    const double a = std::abs(v);
    return fmt(a >= 100 ? "%.0f" : a >= 10 ? "%.1f" : a >= 1 ? "%.2f" : "%.3f", v);
}

// Every figure goes to standard output as it is measured, and to the figures
// file for the report.
struct Figures {
    std::FILE* file = nullptr;
    std::string tag = "program";

    void add(const std::string& label, double value, const std::string& unit,
             const std::string& goal = "", const std::string& note = "") {
        std::printf("%-40s %12s %-6s %-22s %s\n", label.c_str(), number(value).c_str(),
                    unit.c_str(), note.c_str(), goal.empty() ? "" : ("goal " + goal).c_str());
        std::fflush(stdout);
        if (file) {
            std::fprintf(file, "%s\t%s\t%.9g\t%s\t%s\n", tag.c_str(), label.c_str(), value,
                         unit.c_str(), goal.c_str());
            std::fflush(file);
        }
    }
    void note(const std::string& label, const std::string& text) {
        std::printf("%-40s %s\n", label.c_str(), text.c_str());
        std::fflush(stdout);
    }
};

// The wall clock's fraction of a second, where a program's clock turns over.
double secondFraction() {
    timespec t{};
    clock_gettime(CLOCK_REALTIME, &t);
    return double(t.tv_nsec) / 1e9;
}

// ---- The report ------------------------------------------------------------

struct Row {
    std::string label, unit, goal;
    std::map<std::string, std::vector<double>> values;  // by tag
};

// A unit's kind and its size in the kind's base unit.
bool unitScale(const std::string& unit, std::string& kind, double& scale) {
    static const std::map<std::string, std::pair<std::string, double>> units = {
        {"B", {"bytes", 1}},         {"kB", {"bytes", 1024}}, {"KB", {"bytes", 1024}},
        {"MB", {"bytes", 1048576}},  {"us", {"time", 1e-3}},  {"ms", {"time", 1}},
        {"s", {"time", 1000}},       {"ms/min", {"rate", 1}}, {"s/min", {"rate", 1000}},
        {"/min", {"per minute", 1}},
    };
    const auto it = units.find(unit);
    if (it == units.end()) return false;
    kind = it->second.first;
    scale = it->second.second;
    return true;
}

// "<=80B", "<=2.5MB", "<=dialog", "<=best": the bound in the figure's unit,
// given the medians of every tag and the first tag's name.
bool goalBound(const std::string& goal, const Row& row, const std::vector<std::string>& tags,
               double& bound) {
    if (goal.rfind("<=", 0) != 0 || tags.empty()) return false;
    const std::string what = goal.substr(2);
    if (what == "best") {  // of the others: not the first tag, nor its variants (TAG-...)
        bool any = false;
        for (std::size_t i = 1; i < tags.size(); ++i) {
            if (tags[i].rfind(tags[0] + "-", 0) == 0) continue;
            const auto it = row.values.find(tags[i]);
            if (it == row.values.end() || it->second.empty()) continue;
            const double m = median(it->second);
            bound = any ? std::min(bound, m) : m;
            any = true;
        }
        return any;
    }
    if (const auto it = row.values.find(what); it != row.values.end() && !it->second.empty()) {
        bound = median(it->second);
        return true;
    }
    char* end = nullptr;
    const double n = std::strtod(what.c_str(), &end);
    if (end == what.c_str()) return false;
    std::string goalKind, rowKind;
    double goalScale = 0, rowScale = 0;
    if (!unitScale(end, goalKind, goalScale) || !unitScale(row.unit, rowKind, rowScale) ||
        goalKind != rowKind)
        return false;
    bound = n * goalScale / rowScale;
    return true;
}

int report(const std::vector<std::string>& files) {
    std::vector<Row> rows;
    std::vector<std::string> tags;
    for (const auto& name : files) {
        std::ifstream in(name);
        if (!in) {
            std::fprintf(stderr, "ptydrive: cannot read %s\n", name.c_str());
            return 2;
        }
        std::string line;
        while (std::getline(in, line)) {
            std::vector<std::string> f;
            std::stringstream fields(line);
            for (std::string x; std::getline(fields, x, '\t');) f.push_back(x);
            if (f.size() < 4) continue;
            f.resize(5);
            if (std::find(tags.begin(), tags.end(), f[0]) == tags.end()) tags.push_back(f[0]);
            auto it = std::find_if(rows.begin(), rows.end(),
                                   [&](const Row& r) { return r.label == f[1]; });
            if (it == rows.end()) {
                rows.push_back(Row{f[1], f[3], f[4], {}});
                it = rows.end() - 1;
            }
            if (it->goal.empty()) it->goal = f[4];
            it->values[f[0]].push_back(std::atof(f[2].c_str()));
        }
    }
    const bool compare = tags.size() > 1;
    std::printf("\n| figure |");
    for (const auto& t : tags) std::printf(" %s |", t.c_str());
    std::printf(" goal |\n|---|");
    for (std::size_t i = 0; i < tags.size(); ++i) std::printf("---|");
    std::printf("---|\n");
    for (const Row& row : rows) {
        double best = 0;
        bool anyBest = false;
        for (const auto& [tag, v] : row.values) {
            const double m = median(v);
            if (!anyBest || m < best) best = m;
            anyBest = true;
        }
        std::printf("| %s (%s) |", row.label.c_str(), row.unit.c_str());
        for (const auto& t : tags) {
            const auto it = row.values.find(t);
            if (it == row.values.end() || it->second.empty()) {
                std::printf(" – |");
                continue;
            }
            const auto& v = it->second;
            const double m = median(v);
            std::string cell = number(m);
            if (v.size() > 1)
                cell += " (" + number(*std::min_element(v.begin(), v.end())) + "–" +
                        number(*std::max_element(v.begin(), v.end())) + ")";
            if (compare && row.values.size() > 1)
                cell += best > 0 ? " ×" + fmt("%.2f", m / best) : m > 0 ? " ×∞" : " ×1.00";
            std::printf(" %s |", cell.c_str());
        }
        std::string goal = row.goal;
        double bound = 0;
        if (goalBound(row.goal, row, tags, bound)) {
            const auto it = row.values.find(tags[0]);
            if (it != row.values.end() && !it->second.empty())
                goal += median(it->second) <= bound ? " met" : " **missed**";
        }
        std::printf(" %s |\n", goal.c_str());
    }
    std::printf("\nEach cell: the median over the rounds (min–max)%s.\n",
                compare ? ", and the ratio to the best program" : "");
    return 0;
}

// A goal for CPU time over the script's seconds ("<=0.01s" in 60 s) as the
// rate the figure is given in ("<=10ms/min"); any other goal as it is.
std::string perMinute(const std::string& goal, double seconds) {
    if (goal.rfind("<=", 0) != 0 || seconds <= 0) return goal;
    char* end = nullptr;
    const double n = std::strtod(goal.c_str() + 2, &end);
    const std::string unit = end;
    if (end == goal.c_str() + 2 || (unit != "s" && unit != "ms")) return goal;
    return "<=" + number(n * (unit == "s" ? 1000 : 1) * 60 / seconds) + "ms/min";
}

int usage() {
    std::fprintf(stderr,
                 "usage: quendal_ptydrive [--dir DIR] [--env NAME=VALUE]... [--size ROWSxCOLS] "
                 "[--idle SECONDS] [--figures FILE] [--tag NAME] SCRIPT -- PROGRAM [ARGS...]\n"
                 "       quendal_ptydrive --report FILE...\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--report") == 0)
        return report(std::vector<std::string>(argv + 2, argv + argc));
    std::string dir = ".", script;
    std::vector<std::string> env;
    int rows = 25, cols = 80;
    double idleOverride = -1;
    Figures figures;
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
        else if (a == "--tag" && i + 1 < argc)
            figures.tag = argv[++i];
        else if (a == "--figures" && i + 1 < argc) {
            figures.file = std::fopen(argv[++i], "a");
            if (!figures.file) {
                std::perror(argv[i]);
                return 2;
            }
        } else if (script.empty())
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
        execvp(argv[i], argv + i);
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
            if (!child.anyByte) {
                figures.note(arg(1) + " first frame", "no output");
            } else {
                figures.add(arg(1) + " first frame", msBetween(child.started, child.lastByte), "ms",
                            arg(2),
                            fmt("first byte %.2f ms", msBetween(child.started, child.firstByte)));
                figures.add(arg(1) + " first frame bytes", double(child.output.size() - from), "B");
            }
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
            int leftOut = 0;
            child.waitQuiet(50);
            for (int r = 0; r < repeat && child.fd >= 0 && leftOut < 4 * repeat; ++r) {
                // Clear of the turn of a second: a clock redraws just after it.
                const double frac = secondFraction();
                if (frac > 0.85 || frac < 0.05) {
                    child.sleepReading(int((frac > 0.85 ? 1.0 - frac : 0.0) * 1000) + 60);
                    child.waitQuiet(30);
                }
                const std::size_t before = child.output.size();
                const double sentFrac = secondFraction();
                const auto sent = Clock::now();
                child.send(bytes);
                while (child.output.size() == before && child.fd >= 0 &&
                       msBetween(sent, Clock::now()) < 2000)
                    child.pump(100);
                if (child.output.size() == before) continue;  // no answer
                child.waitQuiet(30);
                const double took = msBetween(sent, child.lastByte);
                if (sentFrac + took / 1000 >= 1.0) {  // a second turned: maybe a redraw
                    ++leftOut, --r;
                    continue;
                }
                latency.push_back(took);
                if (r == 0 && std::getenv("PTYDRIVE_SHOW")) showBytes(child.output.substr(before));
                sizes.push_back(double(child.output.size() - before));
            }
            if (latency.empty()) {
                figures.note(arg(1), "no answer to the key");
            } else {
                const std::string n = fmt("n=%.0f", double(latency.size())) +
                                      (leftOut ? fmt(", %.0f left out", leftOut) : "");
                figures.add(arg(1) + " bytes", median(sizes), "B", arg(4),
                            "max " + number(*std::max_element(sizes.begin(), sizes.end())));
                figures.add(
                    arg(1) + " latency", median(latency), "ms", arg(5),
                    "max " + number(*std::max_element(latency.begin(), latency.end())) + ", " + n);
            }
            mark = child.output.size();
        } else if (cmd == "idle-cpu") {
            const double scriptSeconds = std::atof(arg(2, "60").c_str());
            const double seconds = idleOverride > 0 ? idleOverride : scriptSeconds;
            const double before = schedSeconds(child.pid);
            const std::size_t bytesBefore = child.output.size();
            child.sleepReading(int(seconds * 1000));
            const double after = schedSeconds(child.pid);
            if (before < 0 || after < 0)
                figures.note(arg(1), "no schedstat for the program");
            else
                figures.add(arg(1) + " idle CPU", (after - before) * 1000 * 60 / seconds, "ms/min",
                            perMinute(arg(3), scriptSeconds),
                            fmt("over %.0f s, ", seconds) +
                                std::to_string(child.output.size() - bytesBefore) + " B out");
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
            figures.add(arg(1) + " redraws", bursts * 60 / seconds, "/min", arg(3),
                        fmt("in %.0f s", seconds));
            figures.add(arg(1) + " bytes per redraw", bursts ? bytes / bursts : 0, "B");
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
                figures.note(arg(1), "\"" + text + "\" did not appear");
            } else {
                child.waitQuiet(30);
                figures.add(arg(1), msBetween(sent, child.lastByte), "ms", arg(4),
                            std::to_string(child.output.size() - from) + " B");
            }
            mark = child.output.size();
        } else if (cmd == "rss" || cmd == "mem") {
            const Memory m = memoryOf(child.pid);
            if (m.pss >= 0) figures.add(arg(1) + " PSS", m.pss, "kB", arg(2));
            if (m.uss >= 0) figures.add(arg(1) + " USS", m.uss, "kB");
            figures.add(arg(1) + " peak RSS", m.peakRss, "kB", "", fmt("now %.0f kB", m.rss));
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
                // CPU over the whole run, to the microsecond.
                const auto& u = child.usage;
                const double cpuMs = double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 +
                                     double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
                figures.add("whole run CPU", cpuMs, "ms");
            }
            if (!child.exited)
                figures.note("exit", "still running");
            else if (WIFEXITED(child.status))
                figures.note("exit", "status " + std::to_string(WEXITSTATUS(child.status)));
            else
                figures.note("exit", "signal " + std::to_string(WTERMSIG(child.status)));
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
    if (figures.file) std::fclose(figures.file);
    return 0;
}
