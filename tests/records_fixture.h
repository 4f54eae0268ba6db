#pragma once
// A small maintenance log in the store, for the record screens and printing.
#include <string>

#include "harness.h"

namespace quendal::test {

inline void loadFiveRecords(Harness& h) {
    RecordStore& s = h.app.store;
    s.currentFileName = "8806.MMM";
    s.dataTitle = "SHOP LOG";
    s.dateLine = "JUNE 1988";
    s.fieldNames = {"DATE", "SITE", "WORK", "PARTS", "", "TECH", "HOURS"};
    s.recordCount = 5;
    for (int i = 1; i <= 5; ++i) {
        const std::string n = std::to_string(i);
        s.record(i).text = {"88060" + n, "SITE " + n, "WORK " + n, "", "", "TECH " + n};
        s.record(i).number = i * 1.5;
    }
}

// Records 1..count, each naming its number.
inline void loadNumberedRecords(Harness& h, int count) {
    RecordStore& s = h.app.store;
    s.currentFileName = "BIG.MMM";
    s.fieldNames = {"A", "B", "C", "D", "E", "F", "N"};
    s.recordCount = count;
    for (int i = 1; i <= count; ++i) {
        s.record(i).text = {"REC " + std::to_string(i), "", "", "", "", ""};
        s.record(i).number = i;
    }
}

}  // namespace quendal::test
