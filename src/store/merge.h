#pragma once
// Two desks' changes to one file put together, as version control merges
// three versions: the baseline that this copy loaded or last saved, the file
// as another copy saved it since, and this copy's own. A record is known by
// its seven values, never by its number, so a sort, an insert or a removal at
// either desk moves no change onto another record. Pure: files and screens
// are the callers'.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "store/config.h"
#include "store/record_store.h"

namespace quendal {

// A record changed at both desks to different values, or removed at one desk
// and changed at the other. Where both changed it, each version holds the
// values changed at one desk only as merged, so the two differ only in the
// values that were changed differently.
struct RecordConflict {
    std::optional<Record> disk;  // nothing: removed on disk
    std::optional<Record> here;  // nothing: removed at this desk
};

// One place of the merged file, in order: a settled record, or the conflict
// that the user settles (an index into RecordMerge::conflicts).
struct MergedEntry {
    std::optional<Record> record;
    int conflict = -1;
};

struct RecordMerge {
    // The header as merged; an item changed at both desks keeps this desk's
    // text and is named in keptHere ("title", "date line", "name of field 3",
    // "numeric field's name", "field count").
    std::array<std::string, fieldNameCount> fieldNames;
    std::string dataTitle;
    std::string dateLine;
    double fieldCount = 7;
    std::vector<std::string> keptHere;

    std::vector<MergedEntry> entries;
    std::vector<RecordConflict> conflicts;

    // What the other desk did, as the baseline and the disk tell it.
    int addedOnDisk = 0;
    int changedOnDisk = 0;
    int removedOnDisk = 0;
};

// The three versions' headers and records 1..recordCount; identities are
// not looked at.
//
// Each desk is aligned with the base: records equal in all seven values are
// the same record (in order where they can be, then any that a sort moved);
// of the rest, a base record and a desk's record that agree on at least four
// of the seven values are that record changed, most equal values first and
// ties to the one between the same unchanged neighbours. A record that keeps
// fewer counts as removed and another added. Additions at both desks alike
// are taken once.
//
// The order is the base's, or that of the desk that reordered its records
// (the disk's where both did). An addition, and in a reordered file a record
// that only the other desk kept, follows the base record it followed at its
// desk; those after a desk's last base record close the file, the disk's
// first. With one desk's version the same as the base the entries are the
// other desk's records as they stand.
RecordMerge mergeRecords(const RecordStore& base, const RecordStore& disk, const RecordStore& here);

// How the user settles one conflict: the disk's record, this desk's, or both
// (the disk's first; where one side removed the record, the changed one alone).
enum class ConflictChoice { disk, here, both };

// How many records the merge holds with each conflict settled as chosen
// (choices[i] for conflicts[i]; one not given counts as both); it may exceed
// maxRecords.
int mergedCount(const RecordMerge& merge, const std::vector<ConflictChoice>& choices);
// The merged header and records into `into` (slots past the count emptied);
// its file identity and saved state are left alone. False, with `into`
// untouched, unless there is one choice per conflict and the count is within
// maxRecords.
bool applyMerge(const RecordMerge& merge, const std::vector<ConflictChoice>& choices,
                RecordStore& into);

// The settings item by item: an item changed at one desk is taken from there,
// one changed at both is this desk's.
Config mergeConfig(const Config& base, const Config& disk, const Config& here);

}  // namespace quendal
