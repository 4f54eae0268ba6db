// qdl due: the maintenance flags that are due, walked as the program walks
// the flag files: from the first flag file of the settings, the next month's
// file each time, until one is missing or cannot be loaded.
#include "search/due.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <memory>
#include <set>

#include "qdl/load.h"
#include "qdl/qdl.h"
#include "qdl/settings.h"
#include "qdl/text.h"
#include "search/walk.h"
#include "store/config_file.h"
#include "store/data_file.h"
#include "store/drives.h"
#include "ui/upper_case.h"

namespace quendal::qdl {

namespace fs = std::filesystem;

namespace {

bool leapYear(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// YYYY-MM-DD, a day that exists.
bool parseDate(const std::string& text, int& number) {
    int y = 0, m = 0, d = 0;
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
    for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (text[i] < '0' || text[i] > '9') return false;
    y = std::stoi(text.substr(0, 4));
    m = std::stoi(text.substr(5, 2));
    d = std::stoi(text.substr(8, 2));
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (m < 1 || m > 12 || d < 1) return false;
    if (d > days[m - 1] + (m == 2 && leapYear(y) ? 1 : 0)) return false;
    number = dateNumber(y, m, d);
    return true;
}

int today() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return dateNumber(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

// The due date as YYMMDD, six digits; a flag that is no such date as it is.
std::string dueDateText(double flag) {
    if (flag == std::floor(flag) && flag < 1e6) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%06d", int(flag));
        return buf;
    }
    return decimalNumber(flag);
}

struct Walk {
    const Drives& drives;
    int todayNumber;
    std::ostream& out;
    std::ostream& err;
    const fs::path& dir;
    int dueCount = 0;
    bool failed = false;

    void department(const std::string& start, const std::string& extension) {
        std::set<std::string> seen;
        std::optional<std::string> name = start + "." + extension;
        auto store = std::make_unique<RecordStore>();
        std::string lines;
        while (name && seen.insert(*name).second) {
            const FileRead file = drives.read(*name);
            if (file.error == FileError::notFound) break;
            DosName dos;
            parseDosPath(*name, dos);
            const std::string shown = (dir / (dos.name.empty() ? *name : dos.name)).string();
            if (file.error != FileError::none) {
                err << "qdl: " << shown << ": "
                    << (file.error == FileError::invalidName ? "not a DOS file name"
                                                             : "cannot be read")
                    << "; the walk stops here\n";
                failed = true;
                break;
            }
            LoadFault fault;
            if (parseDataFile(file.bytes, *store, &fault) != LoadError::none) {
                err << "qdl: " << shown << ": " << faultText(fault, file.bytes)
                    << "; the walk stops here\n";
                failed = true;
                break;
            }
            lines.clear();
            for (int i = 1; i <= store->recordCount; ++i) {
                const Record& r = store->record(i);
                if (!isDue(r.number, todayNumber)) continue;
                ++dueCount;
                lines += dos.name;
                lines += '\t';
                lines += std::to_string(i);
                lines += '\t';
                lines += dueDateText(r.number);
                lines += '\t';
                appendCp437AsUtf8(lines, r.text[0]);
                lines += '\n';
            }
            out << lines;
            name = nextWalkFile(*name, extension);
        }
    }
};

}  // namespace

int runDue(const Options& o, std::ostream& out, std::ostream& err) {
    if (o.operands.size() > 1) {
        err << "qdl: due: one directory at most\n";
        return usageStatus;
    }
    int todayNumber = 0;
    if (o.date && !parseDate(*o.date, todayNumber)) {
        err << "qdl: due: '" << *o.date << "' is not a date of the form YYYY-MM-DD\n";
        return usageStatus;
    }
    if (!o.date) todayNumber = today();
    if (o.from && !flagFileNumber(*o.from)) {
        err << "qdl: due: '" << *o.from << "' is not a flag file number such as 1001\n";
        return usageStatus;
    }

    const fs::path dir = o.operands.empty() ? fs::path(".") : fs::path(o.operands[0]);
    const fs::path settings = dir / configFileName;
    auto config = std::make_unique<Config>();
    if (const ConfigError e = readConfig(settings, *config); e != ConfigError::none) {
        err << "qdl: " << settings.string() << ": " << describe(e) << "\n";
        return 2;
    }

    std::vector<std::string> extensions;
    if (o.department) {
        const std::string wanted = upperCase(trimBlanks(*o.department));
        for (const Department& d : config->departments)
            if (upperCase(trimBlanks(d.extension)) == wanted && usableExtension(d.extension)) {
                extensions.push_back(d.extension);
                break;
            }
        if (extensions.empty()) {
            err << "qdl: " << settings.string() << ": no department has the extension '"
                << *o.department << "'\n";
            return 2;
        }
    } else {
        std::set<std::string> seen;
        for (const Department& d : config->departments)
            if (usableExtension(d.extension) &&
                seen.insert(upperCase(trimBlanks(d.extension))).second)
                extensions.push_back(d.extension);
    }

    const Drives drives(dir);
    Walk walk{drives, todayNumber, out, err, dir};
    const std::string start = o.from ? *o.from : config->flagStartFile;
    for (const std::string& extension : extensions) walk.department(start, extension);
    out.flush();
    if (walk.failed) return 2;
    return walk.dueCount > 0 ? 0 : 1;
}

}  // namespace quendal::qdl
