#pragma once
// This machine's name, as the records of a shared directory carry it.
#include <unistd.h>

#include <array>
#include <string>

namespace quendal {

// The name gethostname gives, read at each call (a machine may be renamed
// while the program runs); empty where the system gives none.
inline std::string hostName() {
    std::array<char, 256> buf{};
    if (::gethostname(buf.data(), buf.size() - 1) != 0) return {};
    return buf.data();
}

}  // namespace quendal
