#pragma once
// Data files for the search tests, and a file loaded as the first menu would.
#include <string>
#include <vector>

#include "harness.h"
#include "store/data_file.h"

namespace quendal::test {

struct Row {
    std::array<std::string, textFields> text;
    double number = 0;
};

inline std::string dataFileOf(const std::string& title, const std::vector<Row>& rows) {
    RecordStore s;
    s.fieldNames = {"DATE", "SITE", "WORK", "PARTS", "", "", "HOURS"};
    s.dataTitle = title;
    s.dateLine = title;
    s.recordCount = int(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        s.record(int(i) + 1).text = rows[i].text;
        s.record(int(i) + 1).number = rows[i].number;
    }
    return dataFileBytes(s);
}

// Reads a file of drive C: (or "A:"...) into the store as Load An Old File
// leaves it: name, extension and drive set.
inline void loadIntoStore(Harness& h, const std::string& name, const std::string& drive = "C:") {
    RecordStore& s = h.app.store;
    s.currentFileName = name;
    s.currentExtension = name.substr(name.find('.') + 1);
    s.currentDrive = drive;
    s.workingPath = drive + name;
    ASSERT_EQ(readDataFile(h.app.drives, s), LoadError::none) << name;
    s.workingPath = name;
}

}  // namespace quendal::test
