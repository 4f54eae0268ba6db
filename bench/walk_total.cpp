// The search's own costs, in process on the headless presenter (no terminal):
// a type 4 total walked across monthly files, the same files only read, the
// same files only loaded, and sorting a 120-record file. Used by bench/walk_total.sh, which also
// times awk over the same files.
//
//   quendal_walkbench DIR FIRST NAME [walk]    e.g. DIR 0001.MMM BLUERIDGE
//
// With "walk" only the walk runs, for a profile of it alone:
//   valgrind --tool=callgrind quendal_walkbench DIR 0001.MMM BLUERIDGE walk
// Prints "label value" lines; never fails because something is slow.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "app/run.h"
#include "search/sort_file.h"
#include "state/app.h"
#include "store/data_file.h"
#include "store/file_sequence.h"
#include "ui/console/headless.h"

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

bool loadFirst(quendal::App& app, const std::string& name) {
    quendal::RecordStore& s = app.store;
    s.currentFileName = name;
    s.currentExtension = name.substr(name.find('.') + 1);
    s.currentDrive = "C:";
    s.workingPath = name;
    return quendal::readDataFile(app.drives, s) == quendal::LoadError::none;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace quendal;
    const bool walkOnly = argc == 5 && std::string(argv[4]) == "walk";
    if (argc != 4 && !walkOnly) {
        std::fprintf(stderr, "usage: quendal_walkbench DIR FIRST NAME [walk]\n");
        return 2;
    }
    const std::string dir = argv[1], first = argv[2], name = argv[3];

    // The walk: the first file in memory, then search type 4 to the end.
    HeadlessPresenter keys;
    Console con(keys);
    App app(con, dir);
    // The walk ends at the headless presenter's end of input, an exception;
    // the first a process throws sets up the unwinder, no part of a walk.
    try {
        throw InputClosed{};
    } catch (const InputClosed&) {
    }
    const auto walkStart = Clock::now();
    if (!loadFirst(app, first)) {
        std::fprintf(stderr, "quendal_walkbench: cannot load %s\n", first.c_str());
        return 1;
    }
    keys.type("4<Enter>" + name + "<Enter>");
    runScreens(app, ScreenId::searchMenu);  // ends at the no-more-files key wait
    const double walkMs = msSince(walkStart);
    std::printf("walk_total %.2f\n", app.search.runningTotal);
    std::printf("walk_ms %.2f\n", walkMs);
    std::printf("walk_last_file %s\n", app.store.currentFileName.c_str());
    if (walkOnly) return 0;

    // Reading the same files once each, no parsing: the floor of a walk.
    const Drives drives(dir);
    std::size_t files = 0, bytes = 0;
    const auto readStart = Clock::now();
    for (std::string file = first;; ++files) {
        const FileRead r = drives.read(file);
        if (r.error != FileError::none) break;
        bytes += r.bytes.size();
        file = nextWalkFile(file, file.substr(file.find('.') + 1)).value_or("");
        if (file.empty()) break;
    }
    const double readMs = msSince(readStart);
    std::printf("files %zu\n", files);
    std::printf("bytes %zu\n", bytes);
    std::printf("read_ms %.1f\n", readMs);

    // Loading the same files into one store as a walk does, without the
    // screens between: the data path alone.
    RecordStore& loads = app.store;
    std::size_t loaded = 0;
    const auto loadStart = Clock::now();
    for (std::string file = first; !file.empty(); ++loaded) {
        clearStore(loads, FileName::kept);
        loads.workingPath = file;
        if (readDataFile(drives, loads) != LoadError::none) break;
        file = nextWalkFile(file, file.substr(file.find('.') + 1)).value_or("");
    }
    const double loadMs = msSince(loadStart);
    std::printf("load_files %zu\n", loaded);
    std::printf("load_ms %.1f\n", loadMs);

    // Sorting the first file by field 2, then by field 1 of the result; each
    // run on a fresh copy, whose copying is not timed.
    App sorted(con, dir);
    if (!loadFirst(sorted, first)) return 1;
    const RecordStore original = sorted.store;
    std::vector<double> runs;
    for (int i = 0; i < 2000; ++i) {
        RecordStore copy = original;
        const auto start = Clock::now();
        sortRecords(copy, 2 + i % 2);
        runs.push_back(msSince(start));
    }
    std::sort(runs.begin(), runs.end());
    std::printf("sort_records %d\n", original.recordCount);
    std::printf("sort_median_ms %.4f\n", runs[runs.size() / 2]);
    std::printf("sort_max_ms %.4f\n", runs.back());
    return 0;
}
