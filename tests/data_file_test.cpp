#include "store/data_file.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "harness.h"

namespace quendal {
namespace {

using test::readFile;
using test::TempDir;
using test::writeFile;

const std::string twoRecords =
    "\"TOTAL AMOUNT OF P.O. $\",2,\"PURCHASE ORDERS\",7,\"DATE OF P.O.\",\"P.O. NUMBER\","
    "\"DEPARTMENT\",\"NAME OF VENDOR\",\"DESCRIPTION\",\"DESCRIPTION\",\"\"\r\n"
    "\"8805\",\"1001\",\"LEG\",\"BLUERIDGE\",\"\",\"\",125.5\r\n"
    "\"8806\",\"1002\",\"DTO\",\"BLUERIDGE\",\"\",\"\",.5\r\n";

// The store is large; keep it off the stack.
std::unique_ptr<RecordStore> freshStore() {
    return std::make_unique<RecordStore>();
}

TEST(DataFile, WritesTheTwoRecordExampleByteForByte) {
    auto store = freshStore();
    store->fieldNames = {"DATE OF P.O.",          "P.O. NUMBER", "DEPARTMENT",
                         "NAME OF VENDOR",        "DESCRIPTION", "DESCRIPTION",
                         "TOTAL AMOUNT OF P.O. $"};
    store->dataTitle = "PURCHASE ORDERS";
    store->fieldCount = 7;
    store->recordCount = 2;
    store->record(1) = {{"8805", "1001", "LEG", "BLUERIDGE", "", ""}, 125.5};
    store->record(2) = {{"8806", "1002", "DTO", "BLUERIDGE", "", ""}, 0.5};
    store->record(3) = {{"LEFT", "OVER"}, 9};  // beyond the count: not written
    EXPECT_EQ(dataFileBytes(*store), twoRecords);

    auto read = freshStore();
    ASSERT_EQ(parseDataFile(twoRecords, *read), LoadError::none);
    EXPECT_EQ(read->recordCount, 2);
    EXPECT_EQ(read->fieldNames, store->fieldNames);
    EXPECT_EQ(read->dataTitle, "PURCHASE ORDERS");
    EXPECT_EQ(read->dateLine, "");
    EXPECT_EQ(read->fieldCount, 7);
    EXPECT_EQ(read->record(1).text, store->record(1).text);
    EXPECT_EQ(read->record(1).number, 125.5);
    EXPECT_EQ(read->record(2).number, 0.5);
    EXPECT_EQ(dataFileBytes(*read), twoRecords);
}

TEST(DataFile, TextsAndNumbersComeBackUnchanged) {
    auto store = freshStore();
    store->fieldNames[6] = "DUE";
    store->dateLine = " JUNE, 1988 ";
    store->recordCount = 3;
    store->record(1) = {{" LEADING", "TRAILING ", "A, B", "SAID \"NO\"", "\"", ""}, 0.05};
    store->record(2) = {{}, -0.25};
    store->record(3) = {{"X"}, 0};
    const std::string bytes = dataFileBytes(*store);
    EXPECT_NE(bytes.find("\"SAID \"\"NO\"\"\",\"\"\"\",\"\",5E-002\r\n"), std::string::npos);

    auto read = freshStore();
    ASSERT_EQ(parseDataFile(bytes, *read), LoadError::none);
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(read->record(i).text, store->record(i).text) << "record " << i;
        EXPECT_EQ(read->record(i).number, store->record(i).number) << "record " << i;
    }
    EXPECT_EQ(read->dateLine, " JUNE, 1988 ");
}

TEST(DataFile, AFileWithoutRecordsIsTheHeaderAlone) {
    auto store = freshStore();
    store->fieldNames = {"A", "B", "C", "D", "E", "F", "G"};
    store->dataTitle = "TITLE";
    const std::string bytes = dataFileBytes(*store);
    EXPECT_EQ(bytes, "\"G\",0,\"TITLE\",7,\"A\",\"B\",\"C\",\"D\",\"E\",\"F\",\"\"\r\n");
    auto read = freshStore();
    read->recordCount = 5;
    ASSERT_EQ(parseDataFile(bytes, *read), LoadError::none);
    EXPECT_EQ(read->recordCount, 0);
    EXPECT_EQ(read->fieldNames, store->fieldNames);
}

std::string fileWithCount(const std::string& count, int records) {
    std::string bytes = "\"N\"," + count + ",\"T\",7,\"1\",\"2\",\"3\",\"4\",\"5\",\"6\",\"D\"\r\n";
    for (int i = 1; i <= records; ++i)
        bytes +=
            "\"R" + std::to_string(i) + "\",\"\",\"\",\"\",\"\",\"\"," + std::to_string(i) + "\r\n";
    return bytes;
}

struct CountCase {
    const char* count;
    int recordsPresent;
    int expectedCount;
    LoadError expectedError;
};

TEST(DataFile, TheRecordCountStaysWithinTheStore) {
    const CountCase cases[] = {
        {"0", 0, 0, LoadError::none},
        {"2", 2, 2, LoadError::none},
        {"120", 120, 120, LoadError::none},
        {"500", 121, 120, LoadError::none},
        {"121", 3, 120, LoadError::inputPastEnd},
        {"1E+300", 0, 120, LoadError::inputPastEnd},
        {"-5", 1, 0, LoadError::none},
        {"2.9", 3, 2, LoadError::none},  // the whole part
        {".5", 0, 0, LoadError::none},
        {"1E+002", 100, 100, LoadError::none},
        {"ABC", 1, 0, LoadError::none},
        // Announced but missing: the records read are kept, the count too.
        {"3", 2, 3, LoadError::inputPastEnd},
    };
    for (const auto& c : cases) {
        auto store = freshStore();
        store->record(slotBound).text[0] = "UNTOUCHED";
        const LoadError error = parseDataFile(fileWithCount(c.count, c.recordsPresent), *store);
        EXPECT_EQ(error, c.expectedError) << c.count;
        EXPECT_EQ(store->recordCount, c.expectedCount) << c.count;
        EXPECT_EQ(store->record(slotBound).text[0], "UNTOUCHED") << c.count;
        const int read = std::min(c.recordsPresent, c.expectedCount);
        for (int i = 1; i <= read; ++i)
            EXPECT_EQ(store->record(i).text[0], "R" + std::to_string(i)) << c.count;
    }
}

TEST(DataFile, ALoadOverwritesOnlyWhatItReads) {
    auto store = freshStore();
    store->recordCount = 3;
    for (int i = 1; i <= 3; ++i) store->record(i) = {{"OLD"}, 1};
    store->dataTitle = "OLD TITLE";
    ASSERT_EQ(parseDataFile(fileWithCount("1", 1), *store), LoadError::none);
    EXPECT_EQ(store->recordCount, 1);
    EXPECT_EQ(store->record(1).text[0], "R1");
    EXPECT_EQ(store->record(2).text[0], "OLD");
    EXPECT_EQ(store->dataTitle, "T");

    // A header cut short keeps the items before the cut.
    auto cut = freshStore();
    EXPECT_EQ(parseDataFile("\"N\",4,\"TITLE\",7,\"1\"", *cut), LoadError::inputPastEnd);
    EXPECT_EQ(cut->fieldNames[6], "N");
    EXPECT_EQ(cut->recordCount, 4);
    EXPECT_EQ(cut->dataTitle, "TITLE");
    EXPECT_EQ(cut->fieldNames[0], "1");
    EXPECT_EQ(parseDataFile("", *freshStore()), LoadError::inputPastEnd);
}

TEST(DataFile, GarbageNeverLeavesTheStore) {
    std::mt19937 random(8806);
    for (int round = 0; round < 200; ++round) {
        std::string bytes(static_cast<std::size_t>(random() % 4000), '\0');
        // Mostly digits and separators, so that counts and records do occur.
        const char alphabet[] = "0123456789,,\"\r\n -.E\0\xff";
        for (char& b : bytes)
            b = (round % 2) ? static_cast<char>(random() % 256)
                            : alphabet[random() % (sizeof alphabet - 1)];
        auto store = freshStore();
        store->record(slotBound).text[0] = "UNTOUCHED";
        parseDataFile(bytes, *store);
        EXPECT_GE(store->recordCount, 0);
        EXPECT_LE(store->recordCount, maxRecords);
        EXPECT_EQ(store->record(slotBound).text[0], "UNTOUCHED");
        EXPECT_EQ(store->record(0).text[0], "");
    }
}

TEST(DataFile, BinaryOrOverlongTextIsRefused) {
    // A binary file: a first "item" that runs far past any text this program writes.
    std::mt19937 random(1988);
    std::string binary(4096, '\0');
    for (char& b : binary) b = static_cast<char>(random() % 256 | 0x80);
    auto store = freshStore();
    EXPECT_EQ(parseDataFile(binary, *store), LoadError::garbled);
    EXPECT_EQ(store->recordCount, 0);

    const std::string header = "\"N\",1,\"T\",7,\"\",\"\",\"\",\"\",\"\",\"\",\"\"\r\n";
    auto longText = freshStore();
    EXPECT_EQ(parseDataFile(header + "\"" + std::string(256, 'X') + "\",\"\",\"\",\"\",\"\",\"\",1\r\n",
                            *longText),
              LoadError::garbled);
    EXPECT_EQ(longText->record(1).text[0], "");
    auto longest = freshStore();
    EXPECT_EQ(parseDataFile(header + "\"" + std::string(255, 'X') + "\",\"\",\"\",\"\",\"\",\"\",1\r\n",
                            *longest),
              LoadError::none);
}

TEST(DataFile, LoadsAndSavesThroughTheDrives) {
    TempDir dir;
    std::filesystem::create_directory(dir.path() / "A");
    writeFile(dir.path() / "A" / "8806.ppp", twoRecords);
    Drives drives(dir.path());

    auto store = freshStore();
    store->workingPath = "A:8806.PPP";
    ASSERT_EQ(readDataFile(drives, *store), LoadError::none);
    EXPECT_EQ(store->record(2).text[1], "1002");

    store->record(2).number = 75;
    ASSERT_EQ(writeDataFile(drives, *store), FileError::none);
    EXPECT_EQ(readFile(dir.path() / "A" / "8806.ppp"), dataFileBytes(*store));

    store->workingPath = "8807.PPP";
    ASSERT_EQ(writeDataFile(drives, *store), FileError::none);
    EXPECT_EQ(readFile(dir.path() / "8807.PPP"), dataFileBytes(*store));

    for (const char* path : {"A:NOFILE.PPP", "B:8806.PPP", "", "A:BAD*.PPP"}) {
        store->workingPath = path;
        EXPECT_EQ(readDataFile(drives, *store), LoadError::fileError) << path;
    }
    store->workingPath = "B:8806.PPP";
    EXPECT_EQ(writeDataFile(drives, *store), FileError::driveNotReady);
}

}  // namespace
}  // namespace quendal
