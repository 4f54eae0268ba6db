#pragma once
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "store/config.h"
#include "store/drives.h"
#include "store/record_store.h"
#include "store/sharing.h"

namespace quendal {

enum class ConfigError { none, fileNotFound, unreadable, inputPastEnd };

// An item the program reads without complaint but a strict reader refuses:
// a colour that is not a whole number 0-15, a text the file ends inside, or
// anything after the 50 items (item 51). Items count from 1 in the file's
// order: 1-8 the colours, 9 the first flag file, 10 the default drive, then
// each department's name and extension.
struct ConfigFault {
    int item = 0;
    std::size_t offset = 0;  // the byte at which the item starts
    std::string problem;
};

// Reads the 50 items of the file into config. Items read before a failure
// stay; the caller ends the program on any error. With `faults`, what a
// strict reader would refuse is listed there too.
// With `read`, the file's bytes are noted there for writeConfig's check.
ConfigError readConfig(const std::filesystem::path& file, Config& config,
                       std::vector<ConfigFault>* faults = nullptr, DiskBaseline* read = nullptr);
// The same from the file's bytes, as read or kept in a baseline.
ConfigError parseConfig(std::string_view bytes, Config& config,
                        std::vector<ConfigFault>* faults = nullptr);
// The words of a start-up error report, for example "file not found".
std::string describe(ConfigError error);

// The whole file as bytes, then written atomically. False on any failure.
std::string configBytes(const Config& config);
bool writeConfig(const std::filesystem::path& file, const Config& config);
// The same, unless the file is `read`'s and no longer holds what was read or
// last written (changedOnDisk) and ifChanged keeps it (store/sharing.h).
FileError writeConfig(const std::filesystem::path& file, const Config& config, DiskBaseline& read,
                      IfChanged ifChanged, const LockPause& pause = timedPause(saveLockLimit));

}  // namespace quendal
