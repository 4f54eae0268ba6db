#include "qdl/settings.h"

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

std::string trimBlanks(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return std::string(s);
}

bool usableExtension(std::string_view extension) {
    const std::string ext = trimBlanks(extension);
    DosName dos;
    return !ext.empty() && parseDosPath("1001." + ext, dos);
}

}  // namespace quendal::qdl
