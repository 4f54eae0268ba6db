/*
 * Reads the settings for the departments to walk, then goes through each department's flag files
 * one after another and hands over every one that loads. Both walkedExtensions and the caller's
 * start name feed FlagWalk::department, which joins them as start.extension and steps on with
 * nextWalkFile. Problems and notices gather in the FlagWalk across departments instead of going
 * straight to err, so tellAfterWalk has to run after the last one. The day and text helpers turn
 * dates and names into the form that is read or shown.
 */
#include "qdl/flag_walk.h"

#include <sys/stat.h>

#include <cstdio>
#include <memory>
#include <set>

#include "qdl/load.h"
#include "qdl/settings.h"
#include "qdl/text.h"
#include "store/blanks.h"
#include "store/data_file.h"
#include "store/file_sequence.h"
#include "ui/upper_case.h"

namespace quendal::qdl {

namespace fs = std::filesystem;

// The length is checked first, so the fixed positions below are in range. A text such as
// 2023-02-30 passes the dash and digit tests and is turned down by dayExists.
std::optional<Day> parseIsoDay(std::string_view text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
    const auto number = [&](std::size_t at, std::size_t n) {
        int v = 0;
        for (std::size_t i = at; i < at + n; ++i) v = v * 10 + (text[i] - '0');
        return v;
    };
    const Day day{number(0, 4), number(5, 2), number(8, 2)};
    if (!dayExists(day.year, day.month, day.day)) return std::nullopt;
    return day;
}

std::string dayText(const Day& day, DayForm form) {
    char buf[32];
    // Year 1988, month 7, day 4 gives 1988-07-04 or 19880704; the zero padding keeps the columns
    // fixed.
    std::snprintf(buf, sizeof buf, form == DayForm::dashed ? "%04d-%02d-%02d" : "%04d%02d%02d",
                  day.year, day.month, day.day);
    return buf;
}

std::string shownCp437(std::string_view cp437) {
    return visibleText(cp437ToUtf8(cp437));
}

std::string withoutTrailingBlanks(std::string_view text) {
    // A text that is empty or all spaces has no such position and gives an empty string; leading
    // spaces stay.
    const std::size_t end = text.find_last_not_of(' ');
    return std::string(end == std::string_view::npos ? std::string_view{}
                                                     : text.substr(0, end + 1));
}

bool walkedExtensions(const fs::path& dir, const std::optional<std::string>& department,
                      Config& config, std::vector<std::string>& extensions, std::ostream& err) {
    const fs::path settings = dir / configFileName;
    const std::string shownSettings = visibleText(settings.string());
    if (const ConfigError e = readConfig(settings, config); e != ConfigError::none) {
        err << "qdl: " << shownSettings << ": " << describe(e) << "\n";
        return false;
    }
    extensions.clear();
    if (department) {
        // Both sides are trimmed and put in upper case, so " ppp" finds "PPP". The list gets the
        // extension as the settings spell it, from the first usable match.
        const std::string wanted = upperCase(trimBlanks(*department));
        for (const Department& d : config.departments)
            if (upperCase(trimBlanks(d.extension)) == wanted && usableExtension(d.extension)) {
                extensions.push_back(d.extension);
                break;
            }
        if (extensions.empty()) {
            err << "qdl: " << shownSettings << ": no department has the extension '"
                << visibleText(*department) << "'\n";
            return false;
        }
    } else {
        // Compares extensions the same way, so "PPP" and "ppp" are one walk. Settings without a
        // usable extension leave the list empty and still return true.
        std::set<std::string> seen;
        for (const Department& d : config.departments)
            if (usableExtension(d.extension) &&
                seen.insert(upperCase(trimBlanks(d.extension))).second)
                extensions.push_back(d.extension);
    }
    return true;
}

std::optional<fs::path> walkedDirectory(const Options& o, std::string_view command,
                                        std::ostream& err) {
    if (o.operands.size() > 1) {
        err << "qdl: " << command << ": one directory at most\n";
        return std::nullopt;
    }
    return o.operands.empty() ? fs::path(".") : fs::path(o.operands[0]);
}

void tellAfterWalk(const FlagWalk& walk, const std::optional<std::string>& output,
                   std::ostream& err) {
    err << walk.notices();
    for (const std::string& p : walk.problems()) err << p << "\n";
    if (output && !walk.problems().empty())
        err << "qdl: " << visibleText(*output) << ": not written, as the walk stopped short\n";
}

// Whether something that is not a regular file (a directory, a FIFO, a
// dangling link) stands at the name the store found nothing at.
bool FlagWalk::somethingAt(const std::string& name) const {
    fs::path file;
    if (drives_.locate(name, file) != FileError::none) return false;
    struct stat st {};
    // lstat looks at a link itself, not its target, so a dangling link counts as something there.
    return ::lstat(file.c_str(), &st) == 0;
}

void FlagWalk::stop(const fs::path& shown, const std::string& why) {
    problems_.push_back("qdl: " + visibleText(shown.string()) + ": " + why +
                        "; the walk stops here");
}

void FlagWalk::department(const std::string& start, const std::string& extension,
                          const std::function<void(const FlagFile&)>& loaded) {
    std::set<std::string> seen;
    std::optional<std::string> name = start + "." + extension;
    auto store = std::make_unique<RecordStore>();
    // A name that comes up a second time ends the loop, so a sequence that leads back to itself
    // cannot run forever.
    while (name && seen.insert(*name).second) {
        fs::path where;
        const FileRead file = drives_.read(*name, &where);
        DosName dos;
        parseDosPath(*name, dos);
        const fs::path shown = dir_ / (dos.name.empty() ? *name : dos.name);
        if (file.error == FileError::notFound) {
            // A missing file is the normal end of a walk and leaves no problem behind.
            if (somethingAt(*name)) stop(shown, "cannot be read");
            break;
        }
        if (file.error != FileError::none) {
            stop(shown,
                 file.error == FileError::invalidName ? "not a DOS file name" : "cannot be read");
            break;
        }
        if (!once_.newFile(shown.string(), file.id)) {
            // The name must move on before continue; with the old one the insert above would fail
            // and end the walk.
            name = nextWalkFile(*name, extension);
            continue;
        }
        // Emptied first, so the load need keep nothing of the last file aside;
        // its strings keep their room.
        clearStore(*store, FileName::cleared);
        LoadFault fault;
        if (parseDataFile(file.bytes, *store, &fault) != LoadError::none) {
            stop(shown, faultText(fault, file.bytes));
            break;
        }
        // The FlagFile refers to the one store that the next file clears, so loaded must copy
        // whatever it wants to keep.
        loaded(FlagFile{dos.name, where, *store});
        name = nextWalkFile(*name, extension);
    }
}

}  // namespace quendal::qdl
