// What the merge at the save warning costs, in process: two desks' versions
// of a full file (120 records) against their baseline, first with one change
// at each desk, then with the disk's file sorted and every record changed at
// both desks. Medians of many rounds.
//
//   quendal_mergebench [ROUNDS]
//
// Prints "label value" lines (ms); never fails because something is slow.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "store/merge.h"

namespace {

using Clock = std::chrono::steady_clock;
using quendal::RecordStore;

std::unique_ptr<RecordStore> fullFile() {
    auto s = std::make_unique<RecordStore>();
    s->fieldNames = {"DATE", "SITE", "WORK", "PARTS", "", "TECH", "HOURS"};
    s->dataTitle = "SHOP LOG";
    s->recordCount = quendal::maxRecords;
    for (int i = 1; i <= s->recordCount; ++i) {
        const std::string n = std::to_string(i);
        s->record(i).text = {"8806" + n, "SITE " + n, "WORK " + n, "", "", "TECH " + n};
        s->record(i).number = i * 1.5;
    }
    return s;
}

template <class F>
double medianMs(int rounds, F&& step) {
    std::vector<double> runs;
    for (int i = 0; i < rounds; ++i) {
        const auto start = Clock::now();
        step();
        runs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::sort(runs.begin(), runs.end());
    return runs[runs.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    using namespace quendal;
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    const auto base = fullFile(), disk = fullFile(), here = fullFile();
    disk->record(40).text[2] = "REWORKED";
    here->record(80).number = 99;
    std::size_t entries = 0;
    const double one =
        medianMs(rounds, [&] { entries += mergeRecords(*base, *disk, *here).entries.size(); });

    std::reverse(&disk->record(1), &disk->record(maxRecords) + 1);
    for (int i = 1; i <= maxRecords; ++i) {
        disk->record(i).text[3] = "D";
        here->record(i).text[4] = "H";
    }
    const double all =
        medianMs(rounds, [&] { entries += mergeRecords(*base, *disk, *here).entries.size(); });
    std::printf("merge120_one_change_each %.4f\n", one);
    std::printf("merge120_sorted_all_changed %.4f\n", all);
    return entries == 0;
}
