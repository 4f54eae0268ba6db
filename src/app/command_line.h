#pragma once
// The program's few arguments, handled before the terminal or the settings
// file are touched.
#include <cstdio>
#include <optional>

namespace quendal {

// Answers --version and --help on `out` (exit status 0) and any other
// argument with the usage on `err` (exit status 2). Without arguments the
// program runs: no status.
std::optional<int> handleCommandLine(int argc, const char* const* argv, std::FILE* out,
                                     std::FILE* err);

}  // namespace quendal
