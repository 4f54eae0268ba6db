#pragma once
// A data file's bytes: the header line and one line per record.
#include <string>
#include <string_view>

#include "store/drives.h"
#include "store/record_store.h"
#include "store/sharing.h"

namespace quendal {

std::string dataFileBytes(const RecordStore& store);

enum class LoadError { none, fileError, inputPastEnd, garbled };

inline constexpr std::size_t maxItemLength = 255;

// Why a load stopped, for a garbled file the first item that is not what the
// layout puts there.
enum class LoadProblem {
    none,
    fileError,     // missing, unreadable, not a regular file
    pastEnd,       // the file ends before the item
    unclosedText,  // the file ends inside a quoted text
    notANumber,    // a number item holding a text or other characters
    textTooLong,   // a text longer than maxItemLength
};

// Where a load stopped: the line (0 the header, else the record number) and
// the item within it, counted from 1, and the byte at which that item starts.
struct LoadFault {
    LoadProblem problem = LoadProblem::none;
    int record = 0;
    int item = 0;
    std::size_t offset = 0;
    double announced = 0;  // the header's record count as written, when read
    std::size_t end = 0;   // the byte after the last item read and its separator
};

// "record 3, item 7: not a number", "header, item 2: ...".
std::string describe(const LoadFault& fault);

// A header's record count as a number of records: the whole part, held to
// 0..maxRecords, so that no slot past the store is ever touched.
int recordCountOf(double announced);

// Reads the header and the records it announces into the store, without
// clearing it first. The count is kept within 0..maxRecords. A file that ends
// early leaves what was read before its end; a garbled file leaves the store
// as it was. Garbled: a number item (the record count, the field count, a
// record's numeric field) holding anything but a number (empty reads as 0), a
// text longer than maxItemLength, or a file that ends inside a quoted text.
LoadError parseDataFile(std::string_view bytes, RecordStore& store, LoadFault* fault = nullptr);

// Disk-level load and save of store.workingPath. Both note what the file now
// holds in store.savedBytes and savedPath, and its bytes on disk in
// store.onDisk (a load that read nothing, or a garbled file, leaves them).
// A save over the file of store.onDisk that no longer holds those bytes
// writes nothing (changedOnDisk) unless ifChanged overwrites; pause serves the
// wait for another copy's save of the file (replaceChecked).
LoadError readDataFile(const Drives& drives, RecordStore& store, LoadFault* fault = nullptr,
                       const BeforeWait& beforeWait = {});
FileError writeDataFile(const Drives& drives, RecordStore& store,
                        IfChanged ifChanged = IfChanged::keep,
                        const LockPause& pause = timedPause(saveLockLimit));

// Takes the store as it is now for what its file holds.
void noteSaved(RecordStore& store, std::string_view path);
// True when the store holds anything a user typed or a file gave it: a text
// in the header or in a record, or a record's number.
bool holdsWork(const RecordStore& store);
// True when the store differs from what was last loaded or saved and holds
// work.
bool hasUnsavedWork(const RecordStore& store);

}  // namespace quendal
