#pragma once
// The limits of the program's data, as its entries hold them: the screens
// stop an entry there, and qdl checks and imports against the same numbers.
// Lengths are in characters (CP437 bytes).
#include <cstddef>

namespace quendal {

inline constexpr int maxRecords = 120;  // the records a data file holds

inline constexpr std::size_t maxTextLength = 69;         // a record's text, a field's name
inline constexpr std::size_t maxNumericNameLength = 15;  // the numeric field's name, as typed
inline constexpr std::size_t maxTitleLength = 60;        // the title, the date line

// A DOS file name: up to 8 characters, a point, up to 3.
inline constexpr std::size_t maxBaseNameLength = 8;
inline constexpr std::size_t maxExtensionLength = 3;
inline constexpr std::size_t maxFileNameLength = maxBaseNameLength + 1 + maxExtensionLength;

inline constexpr int departmentCount = 20;
// A department's name as typed, and as stored: two blanks, the name, blanks.
inline constexpr std::size_t departmentNameLength = 17;
inline constexpr std::size_t departmentNameWidth = 20;

// A record's number, 1 to maxRecords, as typed.
inline constexpr std::size_t recordNumberDigits = 3;
static_assert(maxRecords >= 100 && maxRecords < 1000);

}  // namespace quendal
