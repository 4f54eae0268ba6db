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

}  // namespace quendal
