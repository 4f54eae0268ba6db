#pragma once
// terminfo look-ups, kept apart because <term.h> defines a macro for every
// capability name. Valid once loadTerminfo() has succeeded.
#include <string>

namespace quendal::term {

enum class TerminfoLoad { ok, unknown, hardcopy };
// Reads the description of $TERM for the terminal on fd, once: unknown when
// there is none, hardcopy for a printing terminal, which has no screen.
TerminfoLoad loadTerminfo(int fd);

// The capability's string as terminfo holds it; empty when the terminal has none.
std::string terminfoRaw(const char* capability);
// The capability's string with any padding ($<5>) left out.
std::string terminfoString(const char* capability);
// A parameterised string (from terminfoRaw) with its parameters filled in,
// padding left out.
std::string terminfoFormat(const std::string& raw, int a, int b = 0);
int terminfoNumber(const char* capability);  // -1 when absent
bool terminfoFlag(const char* capability);

}  // namespace quendal::term
