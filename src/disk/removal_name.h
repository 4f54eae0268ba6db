#pragma once
// What the removal entry of Disk Directory accepts.
#include <string_view>

namespace quendal {

enum class RemovalName {
    ok,
    refused,         // not one plain 8.3 name: empty, a wildcard, a path, a drive, a blank
    protectedEnding  // a program or settings file
};

RemovalName checkRemovalName(std::string_view typed);

}  // namespace quendal
