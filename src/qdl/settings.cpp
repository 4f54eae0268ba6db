/*
 * Checks of setting values: a flag file number is judged by its digits and month, an extension by
 * parsing a sample DOS name that carries it.
 */
#include "qdl/settings.h"

#include "store/blanks.h"
#include "store/drives.h"
#include "store/file_sequence.h"

namespace quendal::qdl {

bool flagFileNumber(std::string_view text) {
    if (text.size() != 4) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    const int month = monthOf(text);
    return month >= 1 && month <= 12;
}

bool usableExtension(std::string_view extension) {
    const std::string ext(trimBlanks(extension));
    DosName dos;
    return !ext.empty() && parseDosPath("1001." + ext, dos);
}

}  // namespace quendal::qdl
