#include "ui/console/terminal/terminfo.h"

#include <optional>

// Only terminfo: the program draws and reads keys itself, so curses' screen
// (some 200 kB of it on 80 x 25) is never set up. Last, for its macros.
#include <term.h>

namespace quendal::term {

namespace {

std::string withoutPadding(const char* s) {
    std::string out;
    for (const char* p = s; *p; ++p) {
        if (p[0] == '$' && p[1] == '<') {  // a delay, for tputs only
            while (*p && *p != '>') ++p;
            if (!*p) break;
            continue;
        }
        out += *p;
    }
    return out;
}

}  // namespace

TerminfoLoad loadTerminfo(int fd) {
    static std::optional<TerminfoLoad> loaded;
    if (loaded) return *loaded;
    // With somewhere to report, setupterm() neither prints nor exits.
    int status = 0;
    if (setupterm(nullptr, fd, &status) == 0)
        loaded = TerminfoLoad::ok;
    else
        loaded = status == 1 ? TerminfoLoad::hardcopy : TerminfoLoad::unknown;
    return *loaded;
}

std::string terminfoRaw(const char* capability) {
    const char* s = tigetstr(capability);
    // (char*)-1 is terminfo's answer for a capability that is not a string.
    // NOLINTNEXTLINE(performance-no-int-to-ptr)
    if (s == nullptr || s == reinterpret_cast<const char*>(-1)) return {};
    return s;
}

std::string terminfoString(const char* capability) {
    return withoutPadding(terminfoRaw(capability).c_str());
}

std::string terminfoFormat(const std::string& raw, int a, int b) {
    if (raw.empty()) return {};
    const char* s = tiparm(raw.c_str(), a, b);
    return s ? withoutPadding(s) : std::string();
}

int terminfoNumber(const char* capability) {
    const int n = tigetnum(capability);
    return n < 0 ? -1 : n;
}

bool terminfoFlag(const char* capability) {
    return tigetflag(capability) > 0;
}

}  // namespace quendal::term
