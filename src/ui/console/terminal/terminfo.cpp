#include "ui/console/terminal/terminfo.h"

#include <curses.h>
#include <term.h>

namespace quendal::term {

std::string terminfoString(const char* capability) {
    const char* s = tigetstr(capability);
    if (s == nullptr || s == reinterpret_cast<const char*>(-1)) return {};
    std::string out;
    for (const char* p = s; *p; ++p) {
        if (p[0] == '$' && p[1] == '<') {  // a padding delay, for tputs only
            while (*p && *p != '>') ++p;
            if (!*p) break;
            continue;
        }
        out += *p;
    }
    return out;
}

}  // namespace quendal::term
