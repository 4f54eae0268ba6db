#include "store/merge.h"

namespace quendal {

// Placeholder until the merge rule lands: this desk's file, as an overwrite.
RecordMerge mergeRecords(const RecordStore&, const RecordStore&, const RecordStore& here) {
    RecordMerge m;
    m.fieldNames = here.fieldNames;
    m.dataTitle = here.dataTitle;
    m.dateLine = here.dateLine;
    m.fieldCount = here.fieldCount;
    for (int i = 1; i <= here.recordCount; ++i) m.entries.push_back({here.record(i), -1});
    return m;
}

int mergedCount(const RecordMerge& merge, const std::vector<ConflictChoice>&) {
    return static_cast<int>(merge.entries.size());
}

void applyMerge(const RecordMerge& merge, const std::vector<ConflictChoice>&, RecordStore& into) {
    into.fieldNames = merge.fieldNames;
    into.dataTitle = merge.dataTitle;
    into.dateLine = merge.dateLine;
    into.fieldCount = merge.fieldCount;
    int n = 0;
    for (const MergedEntry& e : merge.entries)
        if (e.record) into.record(++n) = *e.record;
    into.recordCount = n;
}

Config mergeConfig(const Config&, const Config&, const Config& here) {
    return here;
}

}  // namespace quendal
