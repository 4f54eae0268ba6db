#pragma once
// What qdl asks of the settings' values: flag file numbers and extensions.
#include <string>
#include <string_view>

namespace quendal::qdl {

// A flag file number: four digits whose month (the last two) is 01 to 12.
bool flagFileNumber(std::string_view text);

// An extension that can name files: not the "*" of an empty department
// slot, nor anything else that cannot stand in a DOS name. Blanks around it
// do not count, as in the program's file names.
bool usableExtension(std::string_view extension);

// The placeholder extension of an empty department slot.
inline constexpr std::string_view placeholderExtension = "*";

}  // namespace quendal::qdl
