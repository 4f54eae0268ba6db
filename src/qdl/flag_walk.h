#pragma once
// The flag files as the program walks them, for due and calendar: from the
// first flag file of the settings, the next month's file each time, until one
// is missing or cannot be loaded. The flags' dates are store/due.h's.
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "qdl/args.h"
#include "qdl/load.h"
#include "store/config_file.h"
#include "store/drives.h"
#include "store/due.h"
#include "store/record_store.h"

namespace quendal::qdl {

// YYYY-MM-DD, a day that exists.
std::optional<Day> parseIsoDay(std::string_view text);
enum class DayForm { dashed, digits };
// YYYY-MM-DD, or as digits alone YYYYMMDD.
std::string dayText(const Day& day, DayForm form = DayForm::dashed);

// A CP437 text of a data file or the settings as due shows it to a person:
// UTF-8, control characters made visible.
std::string shownCp437(std::string_view cp437);
std::string withoutTrailingBlanks(std::string_view text);

// The extensions a walk takes from the settings of dir: every usable one
// once, in the settings' order, or only the one that department names (in
// any case). False, told on err as "qdl: FILE: problem", when the settings
// cannot be read or no department has that extension.
bool walkedExtensions(const std::filesystem::path& dir,
                      const std::optional<std::string>& department, Config& config,
                      std::vector<std::string>& extensions, std::ostream& err);

// The one directory operand of due and calendar, "." when there is none;
// none, told on err as "qdl: due: one directory at most", when there are more.
std::optional<std::filesystem::path> walkedDirectory(const Options& options,
                                                     std::string_view command, std::ostream& err);

class FlagWalk;
// What a walk leaves to say on err once the output is done: its notices,
// then its problems, and, when it stopped short, that the file -o named
// (output) was not written.
void tellAfterWalk(const FlagWalk& walk, const std::optional<std::string>& output,
                   std::ostream& err);

// One loaded flag file of a walk.
struct FlagFile {
    std::string name;            // as the program names it, "1001.FFF"
    std::filesystem::path path;  // where it was read
    const RecordStore& store;
};

class FlagWalk {
public:
    // Files are sought in dir; shown names are dir / name.
    explicit FlagWalk(const std::filesystem::path& dir)
        : dir_(dir), drives_(dir), once_(notices_) {}

    // Walks one department from the flag file start (YYMM), handing each
    // file that loads to loaded, in walk order. A file that exists but
    // cannot be loaded ends the walk, and is told in problems. A file reached
    // again under another name (a link, in this department or another) is
    // handed over once, said in notices, and the walk goes on past it.
    void department(const std::string& start, const std::string& extension,
                    const std::function<void(const FlagFile&)>& loaded);

    // What stopped a walk, as "qdl: FILE: why; the walk stops here", to be
    // said after the output so that it comes last.
    const std::vector<std::string>& problems() const { return problems_; }
    // What was read once of a file reached twice, to be said after the
    // output and before the problems.
    std::string notices() const { return notices_.str(); }

private:
    bool somethingAt(const std::string& name) const;
    void stop(const std::filesystem::path& shown, const std::string& why);

    std::filesystem::path dir_;
    Drives drives_;
    std::vector<std::string> problems_;
    std::ostringstream notices_;
    OperandsOnce once_;
};

}  // namespace quendal::qdl
