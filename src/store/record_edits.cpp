// The store's edits, made at the keyboard's pace: built for size, unlike record_store.cpp.
#include "store/record_store.h"

namespace quendal {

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
