#include "store/printer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "store/drives.h"
#include "store/plain_paths.h"
#include "ui/console/write_all.h"

namespace quendal {

namespace {

// PRINTER.TXT as a link, opened only where followPermittedLinks allows from
// the data directory (PRINTER.TXT's own), so that another user who may write
// it cannot have one's printouts appended to a file of one's own. The open
// that may create the file goes by the names that were judged, never through
// PRINTER.TXT again: a link swapped in meanwhile leads nowhere new.
int openThroughLink(const std::filesystem::path& file, int flags) {
    return openThroughPermittedLinks(file, std::string(parentOf(file.native())), flags, 0666);
}

}  // namespace

bool Printer::write(std::string_view bytes) const {
    clearFailureReason();
    // Opened without waiting: PRINTER.TXT as a FIFO that nobody reads fails
    // at once (ENXIO), a printer failure, instead of hanging the program.
    constexpr int flags = O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK;
    // A plain file, the common case, takes the one open; a file yet to be is
    // made apart, so that only the copy that made it gives it to the office.
    int fd = -1;
    for (int attempt = 0; attempt < 3 && fd < 0; ++attempt) {
        fd = ::open(file_.c_str(), (flags & ~O_CREAT) | O_NOFOLLOW);
        if (fd >= 0 || errno != ENOENT) break;
        fd = ::open(file_.c_str(), flags | O_EXCL | O_NOFOLLOW, 0666);
        if (fd >= 0)
            shareNewFile(fd, file_);
        else if (errno != EEXIST)
            break;  // else made by another copy just now
    }
    if (fd < 0 && errno == ELOOP) {
        // Whatever refused a link left errno as it was; a link refused is
        // told without a reason, as a name refused is.
        errno = 0;
        fd = openThroughLink(file_, flags);
        if (fd < 0 && errno != 0) {
            const std::filesystem::path end = followPermittedLinks(file_);
            noteFailure(errno, end.empty() ? file_ : end);
        }
        if (fd < 0) return false;
    }
    if (fd < 0) {
        noteFailure(errno, file_);
        return false;
    }
    // Once open, writes wait again: a slow reader of a FIFO, or a device,
    // takes every byte as before, rather than a write failing with EAGAIN.
    const int status = ::fcntl(fd, F_GETFL);
    if (status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
        noteFailure(errno, file_);
        ::close(fd);
        return false;
    }
    ++writeCalls_;
    bool ok = writeAll(fd, bytes);
    if (!ok) noteFailure(errno, file_);
    if (::close(fd) != 0 && ok) {
        noteFailure(errno, file_);
        ok = false;
    }
    return ok;
}

bool feedOnePage(const Printer& printer) {
    return printer.write(std::string(65, '\n') + "\r\n");
}

bool feedOneLine(const Printer& printer) {
    return printer.write(" \r\n");
}

}  // namespace quendal
