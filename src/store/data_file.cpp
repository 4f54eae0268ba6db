#include "store/data_file.h"

#include <algorithm>
#include <cmath>

#include "store/item_syntax.h"

namespace quendal {

namespace {

// A header's count as a number of records: the whole part, held to
// 0..maxRecords, so that no slot past the store is ever touched.
int recordCountOf(double announced) {
    if (!(announced > 0)) return 0;
    if (announced >= maxRecords) return maxRecords;
    return static_cast<int>(std::trunc(announced));
}

int writtenCount(const RecordStore& store) {
    return store.recordCount < 0 ? 0 : std::min(store.recordCount, maxRecords);
}

}  // namespace

std::string dataFileBytes(const RecordStore& store) {
    ItemWriter out;
    out.text(store.fieldNames[6]);
    out.number(writtenCount(store));
    out.text(store.dataTitle);
    out.number(store.fieldCount);
    for (int f = 0; f < textFields; ++f) out.text(store.fieldNames[f]);
    out.text(store.dateLine);
    out.endLine();
    for (int i = 1; i <= writtenCount(store); ++i) {
        const Record& r = store.record(i);
        for (const std::string& t : r.text) out.text(t);
        out.number(r.number);
        out.endLine();
    }
    return out.bytes();
}

LoadError parseDataFile(std::string_view bytes, RecordStore& store) {
    ItemReader in(bytes);
    bool garbled = false;
    // This program never writes a text longer than 255 characters: a longer
    // one means the file is not a data file (binary, or damaged).
    const auto readText = [&](std::string& into) {
        auto value = in.text();
        if (value && value->size() > maxItemLength) {
            garbled = true;
            return false;
        }
        if (value) into = std::move(*value);
        return value.has_value();
    };
    const auto readNumber = [&](double& into) {
        const auto value = in.number();
        if (value) into = *value;
        return value.has_value();
    };

    const auto failed = [&] { return garbled ? LoadError::garbled : LoadError::inputPastEnd; };
    if (!readText(store.fieldNames[6])) return failed();
    double announced = 0;
    if (!readNumber(announced)) return LoadError::inputPastEnd;
    store.recordCount = recordCountOf(announced);
    if (!readText(store.dataTitle)) return failed();
    if (!readNumber(store.fieldCount)) return LoadError::inputPastEnd;
    for (int f = 0; f < textFields; ++f)
        if (!readText(store.fieldNames[f])) return failed();
    if (!readText(store.dateLine)) return failed();

    for (int i = 1; i <= store.recordCount; ++i) {
        Record& r = store.record(i);
        for (std::string& t : r.text)
            if (!readText(t)) return failed();
        if (!readNumber(r.number)) return LoadError::inputPastEnd;
    }
    return LoadError::none;
}

LoadError readDataFile(const Drives& drives, RecordStore& store) {
    const FileRead file = drives.read(store.workingPath);
    if (file.error != FileError::none) return LoadError::fileError;
    return parseDataFile(file.bytes, store);
}

FileError writeDataFile(const Drives& drives, const RecordStore& store) {
    return drives.writeAtomic(store.workingPath, dataFileBytes(store));
}

}  // namespace quendal
