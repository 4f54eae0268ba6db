#pragma once
// The directory listing of Load An Old File and Disk Directory.
#include <string_view>

#include "store/drives.h"
#include "ui/console/screen.h"

namespace quendal {

// Writes, from the cursor in the colours in force, a line break, the entries
// of the drive whose extension matches (18 columns each, four to a line), a
// line break, the free space followed by "Bytes free" and a line break. A long
// list scrolls the screen. False, with nothing written, when the drive cannot
// be read or has no matching entry.
bool listDirectory(Screen& scr, const Drives& drives, std::string_view drive,
                   std::string_view extension);

}  // namespace quendal
