#pragma once
// A data file's bytes: the header line and one line per record.
#include <string>
#include <string_view>

#include "store/drives.h"
#include "store/record_store.h"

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
};

// "record 3, item 7: not a number", "header, item 2: ...".
std::string describe(const LoadFault& fault);

// Reads the header and the records it announces into the store, without
// clearing it first; what was read before an error stays, but never a garbled
// item. The count is kept within 0..maxRecords. Garbled: a number item (the
// record count, the field count, a record's numeric field) holding anything
// but a number (empty reads as 0), a text longer than maxItemLength, or a file
// that ends inside a quoted text.
LoadError parseDataFile(std::string_view bytes, RecordStore& store, LoadFault* fault = nullptr);

// Disk-level load and save of store.workingPath.
LoadError readDataFile(const Drives& drives, RecordStore& store, LoadFault* fault = nullptr);
FileError writeDataFile(const Drives& drives, const RecordStore& store);

}  // namespace quendal
