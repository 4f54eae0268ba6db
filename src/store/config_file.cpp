/*
 * Turns the settings file into a Config and back, as a flat run of items without keys, so that
 * position alone gives an item its meaning. readConfig finds the file, loads its bytes and hands
 * them to parseConfig, which fills the Config in place; configBytes writes the same order for both
 * forms of writeConfig. The DiskBaseline that a read fills is what the checked writeConfig passes
 * on for comparison before the file is replaced.
 */
#include "store/config_file.h"

#include "store/drives.h"
#include "store/item_syntax.h"
#include "store/plain_paths.h"
#include "store/sharing.h"

namespace quendal {

namespace fs = std::filesystem;

namespace {

// The file as it is spelt on disk, so that qdlcolor.dat is found and rewritten
// under its own name.
fs::path onDisk(const fs::path& file) {
    const fs::path found = findEntry(directoryOf(file.native()), fileNameOf(file.native()));
    return found.empty() ? file : found;
}

// Colours outside the palette would index past it; they are held to 0..15.
int colorNumber(double value) {
    // The negated test sends NaN to 0 as well. The range is settled before the cast, which is
    // undefined for a double that no int can hold: 3.9 becomes 3, and 20 becomes 15.
    if (!(value > 0)) return 0;
    if (value >= 15) return 15;
    return static_cast<int>(value);
}

}  // namespace

ConfigError readConfig(const fs::path& file, Config& config, std::vector<ConfigFault>* faults,
                       DiskBaseline* read) {
    const fs::path path = onDisk(file);
    if (!pathExists(path)) return ConfigError::fileNotFound;
    const FileRead contents = readRegularFile(path);
    if (contents.error != FileError::none) return ConfigError::unreadable;
    // Noted before the parse, so the baseline holds these bytes even when parseConfig then fails.
    if (read) noteOnDisk(*read, path, contents.bytes);
    return parseConfig(contents.bytes, config, faults);
}

ConfigError parseConfig(std::string_view bytes, Config& config, std::vector<ConfigFault>* faults) {
    ItemReader reader(bytes);
    int item = 0;
    const auto note = [&](std::size_t offset, std::string problem) {
        if (faults) faults->push_back({item, offset, std::move(problem)});
    };
    // False only at the end of the input, with the target left untouched. A bad number is listed
    // as a fault yet still stored through colorNumber, so 3.5 is noted and kept as 3.
    const auto number = [&](int& into) {
        ++item;
        const std::size_t offset = reader.offset();
        double value = 0;
        const ItemStatus status = reader.readNumber(value);
        if (status == ItemStatus::pastEnd) return false;
        if (status == ItemStatus::notANumber)
            note(offset, "not a number");
        else if (!(value >= 0 && value <= 15 && value == static_cast<int>(value)))
            note(offset, "not a colour number 0-15");
        into = colorNumber(value);
        return true;
    };
    const auto text = [&](std::string& into) {
        ++item;
        const std::size_t offset = reader.offset();
        const ItemStatus status = reader.readText(into);
        if (status == ItemStatus::pastEnd) return false;
        if (status == ItemStatus::unclosedText) note(offset, "the file ends inside a quoted text");
        return true;
    };

    // This order must match the one in configBytes, or a saved file would load into the wrong
    // colours.
    ColorPair* pairs[] = {&config.colors.normal, &config.colors.frame, &config.colors.highlight,
                          &config.colors.accent};
    for (ColorPair* pair : pairs)
        if (!number(pair->fg) || !number(pair->bg)) return ConfigError::inputPastEnd;
    for (std::string* t : {&config.flagStartFile, &config.defaultDrive})
        if (!text(*t)) return ConfigError::inputPastEnd;
    for (Department& department : config.departments)
        for (std::string* t : {&department.name, &department.extension})
            if (!text(*t)) return ConfigError::inputPastEnd;

    // Eight colours, two texts and two texts per department make 50, so this is item 51. Trailing
    // blanks and line ends pass; anything else is listed as a fault, but the load still succeeds.
    ++item;
    const std::size_t rest = reader.offset();
    if (bytes.find_first_not_of(" \t\r\n", rest) != std::string_view::npos)
        note(rest, "more than the 50 items of the settings");
    return ConfigError::none;
}

std::string describe(ConfigError error) {
    switch (error) {
        case ConfigError::none:
            return "no error";
        case ConfigError::fileNotFound:
            return "file not found";
        case ConfigError::unreadable:
            return "file cannot be read";
        case ConfigError::inputPastEnd:
            return "input past end";
    }
    return "unknown error";
}

std::string configBytes(const Config& config) {
    ItemWriter out;
    const ColorPair pairs[] = {config.colors.normal, config.colors.frame, config.colors.highlight,
                               config.colors.accent};
    for (const ColorPair& pair : pairs) {
        out.number(pair.fg);
        out.number(pair.bg);
    }
    out.text(config.flagStartFile);
    out.text(config.defaultDrive);
    out.endLine();
    for (const Department& department : config.departments) {
        out.text(department.name);
        out.text(department.extension);
        out.endLine();
    }
    return out.bytes();
}

bool writeConfig(const fs::path& file, const Config& config) {
    // The kind of failure is dropped here; the other overload returns it.
    return writeFileAtomic(onDisk(file), configBytes(config)) == FileError::none;
}

FileError writeConfig(const fs::path& file, const Config& config, DiskBaseline& read,
                      IfChanged ifChanged, const LockPause& pause) {
    return replaceChecked(onDisk(file), configBytes(config), read, ifChanged, pause);
}

}  // namespace quendal
