#pragma once
// The one-line text entry every screen uses.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "ui/console/console.h"
#include "ui/upper_case.h"

namespace quendal {

// The result of F1: NUL and ";", the key code of F1.
inline const std::string f1Code("\0;", 2);

// What an entry bound for the store does with its text when input ends for
// good in the middle of it (a hang-up): puts it in as Enter would have, so
// that the emergency save keeps it. It is called with the upper-cased text
// typed so far, never with an empty one (nothing typed, nothing lost: the old
// value stays), and InputClosed then goes on its way. An entry that is a
// command (a file name, a search name, a number to act on) passes none, so
// a half-typed command is never acted on.
using KeepTyped = std::function<void(const std::string& typed)>;

// Types on the cursor's row from the cursor's column. stopColumn is the first
// column the entry may not reach (0 is taken, and stored, as 79). Returns the
// upper-cased text on Enter (the cursor then at column 1 of the next row,
// hidden), f1Code on F1, or nullopt on Esc: the caller then goes to its own Esc
// destination and the old value stays.
std::optional<std::string> editLine(Console& con, int& stopColumn, const KeepTyped& keep = {});

// The stopColumn of an entry that takes at most `length` characters from
// startColumn on.
constexpr int entryStop(int startColumn, std::size_t length) {
    return startColumn + int(length) + 1;
}

// editLine for an entry where F1 means nothing, such as a number: F1 beeps
// and the entry starts again where it began, the text typed so far wiped.
std::optional<std::string> editNumberLine(Console& con, int& stopColumn,
                                          const KeepTyped& keep = {});

}  // namespace quendal
