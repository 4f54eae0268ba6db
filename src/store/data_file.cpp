#include "store/data_file.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "store/item_syntax.h"
#include "store/sharing.h"

namespace quendal {

int recordCountOf(double announced) {
    if (!(announced > 0)) return 0;
    if (announced >= maxRecords) return maxRecords;
    return static_cast<int>(std::trunc(announced));
}

namespace {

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

namespace {

// Reads the layout item by item and remembers where the first fault lies.
class LayoutReader {
public:
    explicit LayoutReader(std::string_view bytes) : in_(bytes) {}

    // Straight into the store's own string, whose room a walk reuses: only
    // a garbled file leaves anything half read there, and parseDataFile puts
    // such a store back as it was.
    bool text(std::string& into) {
        begin();
        const ItemStatus status = in_.readText(into);
        if (status == ItemStatus::ok && into.size() > maxItemLength)
            return fail(LoadProblem::textTooLong);
        if (status != ItemStatus::ok) return fail(problemOf(status));
        return true;
    }
    bool number(double& into) {
        double value = 0;
        begin();
        const ItemStatus status = in_.readNumber(value);
        if (status != ItemStatus::ok) return fail(problemOf(status));
        into = value;
        return true;
    }
    void startLine(int record) {
        fault_.record = record;
        fault_.item = 0;
    }
    void announce(double count) { fault_.announced = count; }

    LoadError result(LoadFault* fault) const {
        if (fault) {
            *fault = fault_;
            fault->end = in_.offset();
        }
        switch (fault_.problem) {
            case LoadProblem::none:
                return LoadError::none;
            case LoadProblem::fileError:
                return LoadError::fileError;
            case LoadProblem::pastEnd:
                return LoadError::inputPastEnd;
            default:
                return LoadError::garbled;
        }
    }

private:
    static LoadProblem problemOf(ItemStatus status) {
        switch (status) {
            case ItemStatus::pastEnd:
                return LoadProblem::pastEnd;
            case ItemStatus::unclosedText:
                return LoadProblem::unclosedText;
            case ItemStatus::notANumber:
                return LoadProblem::notANumber;
            case ItemStatus::ok:
                break;
        }
        return LoadProblem::none;
    }
    void begin() {
        ++fault_.item;
        fault_.offset = in_.offset();
    }
    bool fail(LoadProblem problem) {
        fault_.problem = problem;
        return false;
    }

    ItemReader in_;
    LoadFault fault_;
};

}  // namespace

std::string describe(const LoadFault& fault) {
    const char* what = "";
    switch (fault.problem) {
        case LoadProblem::none:
            return "no error";
        case LoadProblem::fileError:
            return "cannot be read";
        case LoadProblem::pastEnd:
            what = "the file ends before this item";
            break;
        case LoadProblem::unclosedText:
            what = "the file ends inside a quoted text";
            break;
        case LoadProblem::notANumber:
            what = "not a number";
            break;
        case LoadProblem::textTooLong:
            what = "a text longer than 255 characters";
            break;
    }
    const std::string line =
        fault.record == 0 ? std::string("header") : "record " + std::to_string(fault.record);
    return line + ", item " + std::to_string(fault.item) + ": " + what;
}

namespace {

LoadError parseInto(std::string_view bytes, RecordStore& store, LoadFault* fault) {
    LayoutReader in(bytes);
    const auto header = [&] {
        in.startLine(0);
        if (!in.text(store.fieldNames[6])) return false;
        double announced = 0;
        if (!in.number(announced)) return false;
        in.announce(announced);
        store.recordCount = recordCountOf(announced);
        if (!in.text(store.dataTitle) || !in.number(store.fieldCount)) return false;
        for (int f = 0; f < textFields; ++f)
            if (!in.text(store.fieldNames[f])) return false;
        return in.text(store.dateLine);
    };
    const auto record = [&](int i) {
        in.startLine(i);
        Record& r = store.record(i);
        for (std::string& t : r.text)
            if (!in.text(t)) return false;
        return in.number(r.number);
    };
    if (header())
        for (int i = 1; i <= store.recordCount; ++i)
            if (!record(i)) break;
    return in.result(fault);
}

}  // namespace

namespace {

// All of a store that a load can write. Copies into one kept from load to
// load reuse its strings' room, and in a walk, which clears the store before
// each file, there is next to nothing to copy.
struct LoadedPart {
    std::array<std::string, fieldNameCount> fieldNames;
    std::string dataTitle;
    std::string dateLine;
    double fieldCount = 0;
    int recordCount = 0;
    std::array<Record, maxRecords> records;

    void keep(const RecordStore& store) {
        for (int f = 0; f < fieldNameCount; ++f) copy(fieldNames[f], store.fieldNames[f]);
        copy(dataTitle, store.dataTitle);
        copy(dateLine, store.dateLine);
        fieldCount = store.fieldCount;
        recordCount = store.recordCount;
        for (int i = 1; i <= maxRecords; ++i) {
            Record& kept = records[i - 1];
            const Record& r = store.record(i);
            for (int t = 0; t < textFields; ++t) copy(kept.text[t], r.text[t]);
            kept.number = r.number;
        }
    }
    void putBack(RecordStore& store) {
        store.fieldNames.swap(fieldNames);
        store.dataTitle.swap(dataTitle);
        store.dateLine.swap(dateLine);
        store.fieldCount = fieldCount;
        store.recordCount = recordCount;
        for (int i = 1; i <= maxRecords; ++i) std::swap(store.record(i), records[i - 1]);
    }

private:
    // Most of a cleared store is empty texts, which need no copy at all.
    static void copy(std::string& to, const std::string& from) {
        if (from.empty())
            to.clear();
        else
            to = from;
    }
};

}  // namespace

LoadError parseDataFile(std::string_view bytes, RecordStore& store, LoadFault* fault) {
    // What the file may overwrite is kept aside, so that nothing of a
    // garbled file stays in the store.
    static thread_local LoadedPart before;
    before.keep(store);
    const LoadError error = parseInto(bytes, store, fault);
    if (error == LoadError::garbled) before.putBack(store);
    return error;
}

LoadError readDataFile(const Drives& drives, RecordStore& store, LoadFault* fault,
                       const BeforeWait& beforeWait) {
    // The memory of the file read before the last, handed back to each read,
    // so that a walk allocates and clears no buffer for each file. Given up
    // after an unusually large file.
    static thread_local std::string room;
    constexpr std::size_t keptRoom = 1u << 20;
    if (room.capacity() > keptRoom) std::string().swap(room);
    std::filesystem::path path;
    FileRead file = drives.read(store.workingPath, &path, beforeWait, std::move(room));
    if (file.error != FileError::none) {
        room = std::move(file.bytes);
        if (fault) *fault = LoadFault{LoadProblem::fileError};
        return LoadError::fileError;
    }
    const LoadError error = parseDataFile(file.bytes, store, fault);
    if (error == LoadError::garbled) {
        room = std::move(file.bytes);
        return error;
    }
    // What is on disk now, for the check of a later save over it.
    std::string before = std::move(store.onDisk.bytes);
    noteOnDisk(store.onDisk, path, std::move(file.bytes));
    room = std::move(before);
    if (error == LoadError::none) {
        // A whole file gives the same store whatever the store held before,
        // so its bytes on disk stand for the store as loaded too.
        store.savedBytes.clear();
        store.savedBytesAsRead = true;
        store.savedPath = store.workingPath;
    } else {
        noteSaved(store, store.workingPath);
    }
    return error;
}

FileError writeDataFile(const Drives& drives, RecordStore& store, IfChanged ifChanged,
                        const LockPause& pause) {
    std::filesystem::path path;
    if (const FileError e = drives.locate(store.workingPath, path); e != FileError::none) return e;
    std::string bytes = dataFileBytes(store);
    const FileError error =
        replaceChecked(path, bytes, store.onDisk, ifChanged, pause, drives.dataDir());
    if (error == FileError::none) {
        store.savedBytes = std::move(bytes);
        store.savedBytesAsRead = false;
        store.savedPath = store.workingPath;
    }
    return error;
}

void noteSaved(RecordStore& store, std::string_view path) {
    store.savedBytes = dataFileBytes(store);
    store.savedBytesAsRead = false;
    store.savedPath = path;
}

bool holdsWork(const RecordStore& store) {
    const auto hasText = [](const auto& texts) {
        return std::any_of(texts.begin(), texts.end(),
                           [](const std::string& t) { return !t.empty(); });
    };
    if (!store.dataTitle.empty() || !store.dateLine.empty() || hasText(store.fieldNames))
        return true;
    for (int i = 1; i <= std::min(store.recordCount, maxRecords); ++i)
        if (hasText(store.record(i).text) || store.record(i).number != 0) return true;
    return false;
}

bool hasUnsavedWork(const RecordStore& store) {
    if (!holdsWork(store)) return false;
    if (!store.savedBytesAsRead) return dataFileBytes(store) != store.savedBytes;
    auto asLoaded = std::make_unique<RecordStore>();
    parseInto(store.onDisk.bytes, *asLoaded, nullptr);
    return dataFileBytes(store) != dataFileBytes(*asLoaded);
}

}  // namespace quendal
