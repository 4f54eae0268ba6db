#pragma once
// The one loop that writes a whole buffer to a descriptor.
#include <unistd.h>

#include <cerrno>
#include <string_view>

namespace quendal {

// Writes all of bytes, again after EINTR; false where a write fails (errno
// says why, EIO where the system took nothing and told no error). Async-
// signal-safe: write alone, nothing allocated, so the signal handlers that
// give the terminal back use it too.
inline bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n == 0) errno = EIO;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

}  // namespace quendal
