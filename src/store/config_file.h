#pragma once
#include <filesystem>
#include <string>

#include "store/config.h"

namespace quendal {

enum class ConfigError { none, fileNotFound, unreadable, inputPastEnd };

// Reads the 50 items of the file into config. Items read before a failure
// stay; the caller ends the program on any error.
ConfigError readConfig(const std::filesystem::path& file, Config& config);
// The words of a start-up error report, for example "file not found".
std::string describe(ConfigError error);

// The whole file as bytes, then written atomically. False on any failure.
std::string configBytes(const Config& config);
bool writeConfig(const std::filesystem::path& file, const Config& config);

}  // namespace quendal
