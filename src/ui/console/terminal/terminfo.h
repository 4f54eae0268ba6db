#pragma once
// terminfo look-ups, kept apart because <term.h> defines a macro for every
// capability name. Valid once ncurses has started.
#include <string>

namespace quendal::term {

// The capability's string with any padding ($<5>) left out; empty when the
// terminal has none.
std::string terminfoString(const char* capability);

}  // namespace quendal::term
