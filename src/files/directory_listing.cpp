/*
 * Turns a drive's matching entries into cells of one fixed width and prints them one after another
 * with no line break of its own between them, then the free space.
 */
#include "files/directory_listing.h"

#include <string>

#include "store/limits.h"
#include "ui/number_format.h"

namespace quendal {

bool listDirectory(Screen& scr, const Drives& drives, std::string_view drive,
                   std::string_view extension) {
    const DirListing listing = drives.list(drive, extension);
    if (listing.error != FileError::none || listing.entries.empty()) return false;
    scr.newline();
    for (const DirEntry& entry : listing.entries) {
        std::string cell = entry.name;
        // resize cuts as well as pads, so a longer name cannot push later cells out of line.
        cell.resize(maxBaseNameLength, ' ');
        std::string ext = entry.extension;
        ext.resize(maxExtensionLength, ' ');
        cell += "." + ext + (entry.isDirectory ? "<DIR> " : "      ");
        scr.print(cell);
    }
    scr.newline();
    scr.print(plainNumber(double(listing.freeBytes)) + "Bytes free");
    scr.newline();
    return true;
}

}  // namespace quendal
