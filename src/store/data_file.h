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

// Reads the header and the records it announces into the store, without
// clearing it first; what was read before an error stays. The count is kept
// within 0..maxRecords.
LoadError parseDataFile(std::string_view bytes, RecordStore& store);

// Disk-level load and save of store.workingPath.
LoadError readDataFile(const Drives& drives, RecordStore& store);
FileError writeDataFile(const Drives& drives, const RecordStore& store);

}  // namespace quendal
