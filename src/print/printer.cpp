/*
 * Appends bytes to the printer's file, opening and closing it for each write.
 */
#include "print/printer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace quendal {

bool Printer::write(std::string_view bytes) const {
    const int fd = ::open(file_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    bool ok = true;
    // A write may take only part of the bytes; the rest goes round again, and an interrupted call
    // is repeated.
    while (ok && !bytes.empty()) {
        ++writeCalls_;
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0)
            ok = false;
        else
            bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    if (::close(fd) != 0) ok = false;
    return ok;
}

bool feedOnePage(const Printer& printer) {
    // 65 line feeds and the closing one make 66.
    return printer.write(std::string(65, '\n') + "\r\n");
}

bool feedOneLine(const Printer& printer) {
    return printer.write(" \r\n");
}

}  // namespace quendal
