#pragma once
// The one data file held in memory: records, header and the file's identity.
#include <array>
#include <string>

#include "store/limits.h"

namespace quendal {

// Records are slots 1..recordCount; slotBound is the highest slot index.
inline constexpr int slotBound = maxRecords + 1;
inline constexpr int textFields = 6;
inline constexpr int fieldNameCount = 7;  // six text fields and the numeric one

struct Record {
    std::array<std::string, textFields> text;
    double number = 0;
};

// What this copy last read from or wrote to a data file on disk, byte for
// byte, and which file (store/sharing.h): a save over that file first checks
// that it still holds them. A clear of the store keeps it.
struct DiskBaseline {
    std::string file;  // the file's diskIdentity; empty before any
    std::string bytes;
};

struct RecordStore {
    std::array<Record, slotBound + 1> slots;
    int recordCount = 0;

    // Header.
    std::array<std::string, fieldNameCount> fieldNames;  // [6] names the numeric field
    std::string dataTitle;
    std::string dateLine;
    double fieldCount = 7;

    // Identity.
    std::string currentFileName;
    std::string currentDrive;  // "A:".."D:" or empty
    std::string currentExtension;
    std::string workingPath;
    bool flagFileMode = false;

    // The store as last read from or written to a file and that file's DOS
    // path: a store that differs holds unsaved work. After a whole load the
    // store as loaded is the file's own bytes, kept in onDisk alone
    // (savedBytesAsRead) and turned into this program's form only when
    // someone asks, so a walk across many files reads each once, uncopied.
    std::string savedBytes;
    std::string savedPath;
    bool savedBytesAsRead = false;
    DiskBaseline onDisk;

    Record& record(int i) { return slots[i]; }
    const Record& record(int i) const { return slots[i]; }
    bool full() const { return recordCount >= maxRecords; }
};

// True when one of the six text fields of record 1 is non-empty.
bool hasData(const RecordStore& store);
// What a clear does with the file's name, path and extension: a walk across
// monthly files keeps the name it has already set for the next file.
enum class FileName { cleared, kept };
// Empties the records, header and identity (the name as fileName says).
void clearStore(RecordStore& store, FileName fileName);

// The insert and delete of the scan/edit screen's keys I and F3 on record p.
// Insert: false (nothing changed) when the store is full.
bool insertBlankRecord(RecordStore& store, int p);
void deleteRecord(RecordStore& store, int p);

}  // namespace quendal
