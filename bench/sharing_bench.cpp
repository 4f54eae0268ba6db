// What sharing a directory costs a load and a save, in process: each step as
// it was before copies could share a directory (read and parse; write
// atomically) beside the step as the menus take it now (ask for a holder,
// read and parse, hold the file; take the save lock, check, write). The
// rounds alternate, so both meet the same disk and caches. Then the merge of
// M at the save warning, from the key to the file on disk: another copy
// changed one record, this one another, of the 120. Used by bench/sharing.sh.
//
//   quendal_sharingbench DIR NAME [ROUNDS]    e.g. DIR 0001.MMM 50
//
// Prints "label value" lines (medians in ms); never fails because something
// is slow.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "store/data_file.h"
#include "store/merge.h"
#include "store/sharing.h"

namespace {

using Clock = std::chrono::steady_clock;

template <class F>
double timedMs(F&& step) {
    const auto start = Clock::now();
    step();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> runs) {
    std::sort(runs.begin(), runs.end());
    return runs[runs.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    using namespace quendal;
    if (argc < 3) {
        std::fprintf(stderr, "usage: quendal_sharingbench DIR NAME [ROUNDS]\n");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    const std::string name = argv[2];
    const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 50;
    const Drives drives(dir);
    std::filesystem::path file;
    if (drives.locate(name, file) != FileError::none) return 1;

    auto store = std::make_unique<RecordStore>();
    FileHold hold;
    bool ok = true;
    std::vector<double> loadPlain, loadLocked, savePlain, saveChecked;
    for (int i = 0; i < rounds && ok; ++i) {
        loadPlain.push_back(timedMs([&] {
            const FileRead r = drives.read(name);
            ok = ok && r.error == FileError::none &&
                 parseDataFile(r.bytes, *store) == LoadError::none;
        }));
        hold.release();
        loadLocked.push_back(timedMs([&] {
            ok = ok && !findHolder(file);
            store->workingPath = name;
            ok = ok && readDataFile(drives, *store) == LoadError::none;
            hold.take(file, std::time(nullptr));
        }));
        savePlain.push_back(timedMs([&] {
            ok = ok && drives.writeAtomic(name, dataFileBytes(*store)) == FileError::none;
        }));
        // What the plain save wrote is what this copy read: the check passes.
        store->onDisk.bytes = dataFileBytes(*store);
        saveChecked.push_back(timedMs([&] {
            store->workingPath = name;
            ok = ok && writeDataFile(drives, *store) == FileError::none;
        }));
    }
    // M at the warning: the baseline and the file on disk parsed, the merge,
    // and the save under the lock over the very file merged with.
    std::vector<double> merges;
    const std::string baseBytes = dataFileBytes(*store);
    for (int i = 0; i < rounds && ok; ++i) {
        auto theirs = std::make_unique<RecordStore>(*store);
        theirs->record(1).text[2] = "CHANGED AT THE OTHER DESK " + std::to_string(i);
        ok = ok && drives.writeAtomic(name, dataFileBytes(*theirs)) == FileError::none;
        auto here = std::make_unique<RecordStore>(*store);
        here->record(store->recordCount).text[3] = "CHANGED HERE " + std::to_string(i);
        here->onDisk.bytes = baseBytes;
        merges.push_back(timedMs([&] {
            auto base = std::make_unique<RecordStore>();
            auto disk = std::make_unique<RecordStore>();
            const FileRead now = readRegularFile(file);
            ok = ok && parseDataFile(here->onDisk.bytes, *base) == LoadError::none &&
                 parseDataFile(now.bytes, *disk) == LoadError::none;
            const RecordMerge merge = mergeRecords(*base, *disk, *here);
            const std::vector<ConflictChoice> none(merge.conflicts.size(), ConflictChoice::here);
            ok = ok && merge.conflicts.empty() && mergedCount(merge, none) <= maxRecords;
            applyMerge(merge, none, *here);
            noteOnDisk(here->onDisk, file, now.bytes);
            here->workingPath = name;
            ok = ok && writeDataFile(drives, *here) == FileError::none;
        }));
        // Both changes are in the file.
        const FileRead merged = readRegularFile(file);
        ok = ok && merged.bytes.find("CHANGED AT THE OTHER DESK") != std::string::npos &&
             merged.bytes.find("CHANGED HERE") != std::string::npos;
        ok = ok && drives.writeAtomic(name, baseBytes) == FileError::none;
    }
    if (!ok) {
        std::fprintf(stderr, "quendal_sharingbench: %s could not be loaded, saved and merged\n",
                     name.c_str());
        return 1;
    }
    std::printf("rounds %d\n", rounds);
    std::printf("load_plain_ms %.4f\n", median(loadPlain));
    std::printf("load_locked_ms %.4f\n", median(loadLocked));
    std::printf("save_plain_ms %.4f\n", median(savePlain));
    std::printf("save_checked_ms %.4f\n", median(saveChecked));
    std::printf("merge_ms %.4f\n", median(merges));
    std::printf("holds_the_file %d\n", hold.holds() ? 1 : 0);
    return 0;
}
