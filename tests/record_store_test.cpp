/*
 * Checks the record store on its own, without screen or keys: when it counts as holding data, what
 * clearing wipes and what it leaves, and at which count it is full. Records are numbered from 1
 * and recordCount says how many are in use, so slots past the count may still hold old contents.
 */
#include "store/record_store.h"

#include <gtest/gtest.h>

#include <memory>

namespace quendal {
namespace {

TEST(RecordStore, HasDataLooksAtTheTextsOfRecordOneOnly) {
    auto store = std::make_unique<RecordStore>();
    EXPECT_FALSE(hasData(*store));
    // A count, a number in record 1 and a text in record 2 together still do not count as data; a
    // text in record 1 does, even in its last field.
    store->recordCount = 3;
    store->record(1).number = 5;
    store->record(2).text[0] = "LATER";
    EXPECT_FALSE(hasData(*store));
    store->record(1).text[5] = "X";
    EXPECT_TRUE(hasData(*store));
}

TEST(RecordStore, ClearEmptiesRecordsHeaderAndIdentity) {
    for (const FileName fileName : {FileName::cleared, FileName::kept}) {
        const bool keeps = fileName == FileName::kept;
        auto store = std::make_unique<RecordStore>();
        store->recordCount = 5;
        // Six slots are filled against a count of five, so the sixth shows that clearing goes by
        // recordCount and not by the size of the array.
        for (int i = 1; i <= 6; ++i) store->record(i) = {{"T", "U"}, 1.5};
        store->fieldNames = {"A", "B", "C", "D", "E", "F", "G"};
        store->dataTitle = "TITLE";
        store->dateLine = "DATE";
        store->currentFileName = "8801.MMM";
        store->workingPath = "8801.MMM";
        store->currentExtension = "MMM";
        store->currentDrive = "C:";
        store->flagFileMode = true;

        clearStore(*store, fileName);
        for (int i = 1; i <= 5; ++i) {
            EXPECT_EQ(store->record(i).text, Record{}.text) << i;
            EXPECT_EQ(store->record(i).number, 0) << i;
        }
        EXPECT_EQ(store->record(6).text[0], "T");  // beyond the count: left over
        EXPECT_EQ(store->recordCount, 0);
        EXPECT_EQ(store->fieldCount, 0);
        for (const auto& name : store->fieldNames) EXPECT_EQ(name, "");
        EXPECT_EQ(store->dataTitle, "");
        EXPECT_EQ(store->dateLine, "");
        EXPECT_EQ(store->currentDrive, "");
        EXPECT_FALSE(store->flagFileMode);
        const std::string kept = keeps ? "8801.MMM" : "";
        EXPECT_EQ(store->currentFileName, kept) << "kept " << keeps;
        EXPECT_EQ(store->workingPath, kept) << "kept " << keeps;
        EXPECT_EQ(store->currentExtension, keeps ? "MMM" : "") << "kept " << keeps;
    }
}

TEST(RecordStore, FullAtOneHundredAndTwenty) {
    RecordStore store;
    store.recordCount = maxRecords - 1;
    EXPECT_FALSE(store.full());
    store.recordCount = maxRecords;
    EXPECT_TRUE(store.full());
    // The bound is one above the largest record number.
    EXPECT_EQ(slotBound, maxRecords + 1);
}

}  // namespace
}  // namespace quendal
