#include "store/record_store.h"

namespace quendal {

bool hasData(const RecordStore& store) {
    for (const auto& t : store.slots[1].text)
        if (!t.empty()) return true;
    return false;
}

void clearStore(RecordStore& store, FileName fileName) {
    if (fileName == FileName::cleared) {
        store.currentFileName.clear();
        store.workingPath.clear();
        store.currentExtension.clear();
    }
    store.flagFileMode = false;
    store.dateLine.clear();
    store.dataTitle.clear();
    // Emptied in place: the strings keep their room for the next file of a walk.
    for (int i = 1; i <= store.recordCount && i <= slotBound; ++i) {
        for (std::string& t : store.slots[i].text) t.clear();
        store.slots[i].number = 0;
    }
    for (auto& n : store.fieldNames) n.clear();
    store.currentDrive.clear();
    store.fieldCount = 0;
    store.recordCount = 0;
}

bool insertBlankRecord(RecordStore& store, int p) {
    if (store.full()) return false;
    for (int k = store.recordCount; k >= p; --k) store.record(k + 1) = store.record(k);
    store.record(p) = Record{};
    ++store.recordCount;
    return true;
}

// The records after p move down one place and the slot the last one leaves is
// blanked, so no slot past the end ever holds a copy that a later insert or
// add could bring back.
void deleteRecord(RecordStore& store, int p) {
    for (int k = p; k < store.recordCount; ++k) store.record(k) = store.record(k + 1);
    store.record(store.recordCount) = Record{};
    --store.recordCount;
}

}  // namespace quendal
