/*
 * Checks that a record store written as a data file loads back the same, and that damaged files
 * are told apart and refused. Most tests build the bytes in memory, run parseDataFile on a fresh
 * store and compare the store afterwards; a few go through Drives and a temporary directory, or
 * through the load screen. Two outcomes differ throughout: a garbled file leaves the store as it
 * was, while a file that ends early leaves in it what came before the end. Random input comes from
 * fixed seeds, so a failing round can be repeated.
 */
#include "store/data_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>

#include "harness.h"
#include "ui/number_format.h"

namespace quendal {
namespace {

using test::readFile;
using test::TempDir;
using test::writeFile;

// The header has eleven items: the numeric field's name, the record count, the title, the field
// count, the six text fields' names and the date line. The numeric field comes first here but is
// the last of fieldNames, index 6.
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
    // Writing what was read must give the same bytes again, which also covers items not compared
    // one by one above.
    EXPECT_EQ(dataFileBytes(*read), twoRecords);
}

TEST(DataFile, TextsAndNumbersComeBackUnchanged) {
    auto store = freshStore();
    store->fieldNames[6] = "DUE";
    store->dateLine = " JUNE, 1988 ";
    store->recordCount = 3;
    // These texts hold what the format itself uses: a comma, quotes and blanks at the ends. A
    // quote is doubled inside the quoted item, so a text of one quote is written as four.
    store->record(1) = {{" LEADING", "TRAILING ", "A, B", "SAID \"NO\"", "\"", ""}, 0.05};
    store->record(2) = {{}, -0.25};
    store->record(3) = {{"X"}, 0};
    const std::string bytes = dataFileBytes(*store);
    // 0.05 has the decimal exponent -2, below the -1 down to which numberItemText writes plain
    // decimals, so it appears as 5E-002.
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
    // A count other than 0 beforehand, so that the 0 checked below must come from the file.
    read->recordCount = 5;
    ASSERT_EQ(parseDataFile(bytes, *read), LoadError::none);
    EXPECT_EQ(read->recordCount, 0);
    EXPECT_EQ(read->fieldNames, store->fieldNames);
}

std::string fileWithCount(const std::string& count, int records) {
    // The count goes in as raw text and need not match the number of records that follow, so a
    // test can announce 500 and supply 121. Record i has the text "R" with i, and the number i.
    std::string bytes = "\"N\"," + count + ",\"T\",7,\"1\",\"2\",\"3\",\"4\",\"5\",\"6\",\"D\"\r\n";
    for (int i = 1; i <= records; ++i)
        bytes +=
            "\"R" + std::to_string(i) + "\",\"\",\"\",\"\",\"\",\"\"," + std::to_string(i) + "\r\n";
    return bytes;
}

struct CountCase {
    const char* count;
    int recordsPresent;
    // The count after it has been held within 0 to 120, which may differ from both numbers above.
    int expectedCount;
    LoadError expectedError;
};

TEST(DataFile, TheRecordCountStaysWithinTheStore) {
    // The count is limited before records are read. "500" becomes 120, and with 121 records
    // present the load succeeds and leaves the last one unread; "121" becomes 120 too, but with 3
    // present the file ends before the fourth. "-5" becomes 0, so the record that follows is not
    // read.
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
        {"", 0, 0, LoadError::none},  // an empty item reads as 0
        // Announced but missing: the records read are kept, the count too.
        {"3", 2, 3, LoadError::inputPastEnd},
    };
    for (const auto& c : cases) {
        auto store = freshStore();
        // Slot slotBound lies beyond the records a load may fill. The mark in it shows whether a
        // count too large made the load write past them.
        store->record(slotBound).text[0] = "UNTOUCHED";
        const LoadError error = parseDataFile(fileWithCount(c.count, c.recordsPresent), *store);
        EXPECT_EQ(error, c.expectedError) << c.count;
        EXPECT_EQ(store->recordCount, c.expectedCount) << c.count;
        EXPECT_EQ(store->record(slotBound).text[0], "UNTOUCHED") << c.count;
        // As many records as are both present and wanted: 3 for "121" with 3 present, 120 for
        // "500" with 121 present.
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
    // The second record is past the new count of 1 but still holds its old text. It is
    // recordCount, not an empty slot, that tells where the records end.
    EXPECT_EQ(store->record(2).text[0], "OLD");
    EXPECT_EQ(store->dataTitle, "T");

    // A header cut short keeps the items before the cut.
    auto cut = freshStore();
    // The file ends after its fifth item. The count of 4 is kept although no record follows, so
    // after inputPastEnd the count can be larger than the number of records read.
    EXPECT_EQ(parseDataFile("\"N\",4,\"TITLE\",7,\"1\"", *cut), LoadError::inputPastEnd);
    EXPECT_EQ(cut->fieldNames[6], "N");
    EXPECT_EQ(cut->recordCount, 4);
    EXPECT_EQ(cut->dataTitle, "TITLE");
    EXPECT_EQ(cut->fieldNames[0], "1");
    EXPECT_EQ(parseDataFile("", *freshStore()), LoadError::inputPastEnd);
}

TEST(DataFile, GarbageNeverLeavesTheStore) {
    // The seed is fixed, so a round that fails will fail again with the same bytes.
    std::mt19937 random(8806);
    for (int round = 0; round < 200; ++round) {
        std::string bytes(static_cast<std::size_t>(random() % 4000), '\0');
        // Mostly digits and separators, so that counts and records do occur.
        const char alphabet[] = "0123456789,,\"\r\n -.E\0\xff";
        // Odd rounds take any byte value, even ones pick from the alphabet. The - 1 drops the
        // literal's closing NUL; the NUL written inside it stays among the choices.
        for (char& b : bytes)
            b = (round % 2) ? static_cast<char>(random() % 256)
                            : alphabet[random() % (sizeof alphabet - 1)];
        auto store = freshStore();
        store->record(slotBound).text[0] = "UNTOUCHED";
        // The result is not checked, since some of these texts may be readable. What counts is
        // that the count and the slots outside 1 to maxRecords hold.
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
    // Setting the top bit keeps out quotes, commas, blanks and line ends, so nothing closes the
    // first item and it runs past 255 characters.
    for (char& b : binary) b = static_cast<char>(random() % 256 | 0x80);
    auto store = freshStore();
    EXPECT_EQ(parseDataFile(binary, *store), LoadError::garbled);
    EXPECT_EQ(store->recordCount, 0);
    EXPECT_EQ(store->fieldNames[6], "");

    const std::string header = "\"N\",1,\"T\",7,\"\",\"\",\"\",\"\",\"\",\"\",\"\"\r\n";
    // The two loads mark the limit: a text of 256 characters is refused and leaves the record
    // empty, one of 255 is accepted.
    auto longText = freshStore();
    EXPECT_EQ(
        parseDataFile(header + "\"" + std::string(256, 'X') + "\",\"\",\"\",\"\",\"\",\"\",1\r\n",
                      *longText),
        LoadError::garbled);
    EXPECT_EQ(longText->record(1).text[0], "");
    auto longest = freshStore();
    EXPECT_EQ(
        parseDataFile(header + "\"" + std::string(255, 'X') + "\",\"\",\"\",\"\",\"\",\"\",1\r\n",
                      *longest),
        LoadError::none);
}

TEST(DataFile, LoadsAndSavesThroughTheDrives) {
    TempDir dir;
    // The directory A inside the data directory serves as drive A:.
    std::filesystem::create_directory(dir.path() / "A");
    // The name on disk is in small letters while the path below is in capitals, so the load has to
    // find it regardless of case.
    writeFile(dir.path() / "A" / "8806.ppp", twoRecords);
    Drives drives(dir.path());

    auto store = freshStore();
    store->workingPath = "A:8806.PPP";
    ASSERT_EQ(readDataFile(drives, *store), LoadError::none);
    EXPECT_EQ(store->record(2).text[1], "1002");

    // A changed number makes the new bytes differ from those on disk, so the comparison after the
    // save cannot pass on the old file.
    store->record(2).number = 75;
    ASSERT_EQ(writeDataFile(drives, *store), FileError::none);
    // The save went into the file under its existing small-letter name.
    EXPECT_EQ(readFile(dir.path() / "A" / "8806.ppp"), dataFileBytes(*store));

    // A path without a drive letter means the data directory itself.
    store->workingPath = "8807.PPP";
    ASSERT_EQ(writeDataFile(drives, *store), FileError::none);
    EXPECT_EQ(readFile(dir.path() / "8807.PPP"), dataFileBytes(*store));

    // A missing file, a drive without a directory, an empty path and a name with a wildcard all
    // give the same error on loading. Saving to the missing drive below gives the more exact
    // driveNotReady.
    for (const char* path : {"A:NOFILE.PPP", "B:8806.PPP", "", "A:BAD*.PPP"}) {
        store->workingPath = path;
        EXPECT_EQ(readDataFile(drives, *store), LoadError::fileError) << path;
    }
    store->workingPath = "B:8806.PPP";
    EXPECT_EQ(writeDataFile(drives, *store), FileError::driveNotReady);
}

TEST(DataFile, ASaveThroughAnotherUsersDriveReplacesNothingOutsideTheDataDirectory) {
    if (geteuid() != 0) GTEST_SKIP() << "only root may give a link to another user";
    // A data directory open to all, where another user (nobody) made D and
    // put there a link to a file of one's own elsewhere.
    TempDir dir;
    const auto data = dir.path() / "data";
    const auto victim = dir.path() / "victim.ppp";
    std::filesystem::create_directories(data / "D");
    // 01777 lets all users write there, with the sticky bit set, as is usual for /tmp.
    std::filesystem::permissions(data, std::filesystem::perms(01777));
    ASSERT_EQ(chown((data / "D").c_str(), 65534, 65534), 0);
    writeFile(victim, twoRecords);
    std::filesystem::create_symlink(victim, data / "D" / "8806.PPP");
    // lchown changes the owner of the link itself; chown would follow it and give away the file it
    // points to.
    ASSERT_EQ(lchown((data / "D" / "8806.PPP").c_str(), 65534, 65534), 0);
    Drives drives(data);

    auto store = freshStore();
    store->workingPath = "D:8806.PPP";
    EXPECT_EQ(writeDataFile(drives, *store), FileError::writeFailed);
    // Permission to overwrite a changed file does not lift the refusal.
    EXPECT_EQ(writeDataFile(drives, *store, IfChanged::overwrite), FileError::writeFailed);
    // The save must neither write through the link nor put a file in its place, so both the
    // target's bytes and the link are checked.
    EXPECT_EQ(readFile(victim), twoRecords);
    EXPECT_TRUE(
        std::filesystem::is_symlink(std::filesystem::symlink_status(data / "D" / "8806.PPP")));
}

// A header whose items 2 and 4 (the counts) and a record whose item 7 (the
// numeric field) are given; every other item a plain quoted text.
std::string fileWith(const std::string& count, const std::string& fieldCount,
                     const std::string& number, const std::string& tail = "\r\n") {
    // The three arguments go in unquoted, so a case can supply quotes, stray letters or nothing at
    // all. An empty tail makes the file end right after the number.
    return "\"N\"," + count + ",\"T\"," + fieldCount +
           ",\"1\",\"2\",\"3\",\"4\",\"5\",\"6\",\"D\"\r\n"
           "\"A\",\"B\",\"C\",\"D\",\"E\",\"F\"," +
           number + tail;
}

struct StrictCase {
    const char* what;
    std::string bytes;
    LoadError error;
    // After a load without error this is the last record read, and item is its last item: 1 and 7
    // in the cases below.
    int record;  // where it stopped: 0 the header
    int item;
};

TEST(DataFile, ANumberItemThatIsNotANumberOrAnUnclosedTextIsGarbled) {
    // A header announcing one record, with none following; the cases append as much of that record
    // as they need.
    const std::string twoTexts = "\"N\",1,\"T\",7,\"1\",\"2\",\"3\",\"4\",\"5\",\"6\",\"D\"\r\n";
    // Blanks after a number are accepted but a tab is not, and an empty item reads as 0 while a
    // lone sign or point is garbled. The end of the file inside quotes is garbled; the end between
    // items is inputPastEnd, reported at the item that was expected next.
    const StrictCase cases[] = {
        {"plain numbers", fileWith("1", "7", "125.5"), LoadError::none, 1, 7},
        {"every number form", fileWith("+1", "7.", "-.25E-002"), LoadError::none, 1, 7},
        {"exponent written with D", fileWith("1", "7", "1D+03"), LoadError::none, 1, 7},
        {"empty items read as 0", fileWith("1", "", ""), LoadError::none, 1, 7},
        {"a blank after a number", fileWith("1 ", "7  ", "5 "), LoadError::none, 1, 7},
        {"the last number ended by the end", fileWith("1", "7", "5", ""), LoadError::none, 1, 7},
        {"a quoted record count", fileWith("\"1\"", "7", "5"), LoadError::garbled, 0, 2},
        {"letters as the record count", fileWith("ABC", "7", "5"), LoadError::garbled, 0, 2},
        {"a count with letters after it", fileWith("1X", "7", "5"), LoadError::garbled, 0, 2},
        {"a quoted field count", fileWith("1", "\"7\"", "5"), LoadError::garbled, 0, 4},
        {"a point alone", fileWith("1", ".", "5"), LoadError::garbled, 0, 4},
        {"a sign alone", fileWith("1", "-", "5"), LoadError::garbled, 0, 4},
        {"a quoted numeric field", fileWith("1", "7", "\"5\""), LoadError::garbled, 1, 7},
        {"an exponent without digits", fileWith("1", "7", "1E"), LoadError::garbled, 1, 7},
        {"two points", fileWith("1", "7", "1.2.3"), LoadError::garbled, 1, 7},
        {"a control character", fileWith("1", "7", "5\x01"), LoadError::garbled, 1, 7},
        {"a tab after the number", fileWith("1", "7", "5\t"), LoadError::garbled, 1, 7},
        {"the end inside the date line", "\"N\",0,\"T\",7,\"1\",\"2\",\"3\",\"4\",\"5\",\"6\",\"D",
         LoadError::garbled, 0, 11},
        {"the end inside a record's text", twoTexts + "\"A\",\"B\",\"C\",\"D\",\"E\",\"F,5\r\n",
         LoadError::garbled, 1, 6},
        {"the end before an item", twoTexts + "\"A\",\"B\"\r\n", LoadError::inputPastEnd, 1, 3},
        {"the end before a record", twoTexts, LoadError::inputPastEnd, 1, 1},
    };
    for (const auto& c : cases) {
        auto store = freshStore();
        // The title and the 99 are marks: they show whether a refused file has touched the store.
        store->dataTitle = "BEFORE";
        store->record(1).number = 99;
        LoadFault fault;
        EXPECT_EQ(parseDataFile(c.bytes, *store, &fault), c.error) << c.what;
        EXPECT_EQ(fault.record, c.record) << c.what;
        EXPECT_EQ(fault.item, c.item) << c.what;
        EXPECT_EQ(fault.problem == LoadProblem::none, c.error == LoadError::none) << c.what;
        // Nothing of a garbled file is taken into the store; a file that ends
        // early leaves what came before its end.
        const bool garbled = c.error == LoadError::garbled;
        // In the cases that end early the header is complete, so its title "T" and the name "N"
        // have arrived.
        EXPECT_EQ(store->dataTitle, garbled ? "BEFORE" : "T") << c.what;
        EXPECT_EQ(store->fieldNames[6], garbled ? "" : "N") << c.what;
        if (garbled) {
            EXPECT_EQ(store->record(1).number, 99) << c.what;
            // Still 0, even where the header was read in full and announced one record before the
            // fault came.
            EXPECT_EQ(store->recordCount, 0) << c.what;
        }
    }
}

// Everything a load may write, number by number as bits, so that a -0 is not a 0.
void expectSameLoadedPart(const RecordStore& a, const RecordStore& b, const char* what) {
    EXPECT_EQ(a.fieldNames, b.fieldNames) << what;
    EXPECT_EQ(a.dataTitle, b.dataTitle) << what;
    EXPECT_EQ(a.dateLine, b.dateLine) << what;
    // Comparing the doubles themselves would take -0 and 0 as equal, and a NaN as different from
    // itself.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(a.fieldCount),
              std::bit_cast<std::uint64_t>(b.fieldCount))
        << what;
    EXPECT_EQ(a.recordCount, b.recordCount) << what;
    // Slot 0 and the slots past the count are included, because a refused load must not leave
    // anything there either.
    for (int i = 0; i <= slotBound; ++i) {
        EXPECT_EQ(a.record(i).text, b.record(i).text) << what << ", slot " << i;
        EXPECT_EQ(std::bit_cast<std::uint64_t>(a.record(i).number),
                  std::bit_cast<std::uint64_t>(b.record(i).number))
            << what << ", slot " << i;
    }
}

// A store holding nothing a load writes (a walk's, cleared before each file)
// is emptied again; one holding anything at all, a -0 or a text past the
// count among it, gets back what it held.
TEST(DataFile, AGarbledFileLeavesTheStoreAsItWasEmptyOrNot) {
    const std::string header = "\"N\",2,\"T\",9,\"1\",\"2\",\"3\",\"4\",\"5\",\"6\",\"D\"\r\n";
    const std::string record = "\"A\",\"B\",\"C\",\"D\",\"E\",\"F\",5\r\n";
    // The first two go wrong in the second record, after a whole header and record have been read;
    // the third goes wrong at the field count. What was read before the fault must not show in any
    // of them.
    const std::string garbled[] = {
        header + record + "\"A\",\"B\",\"C\",\"D\",\"E\",\"F\",5X\r\n",
        header + record + "\"A\",\"B\",\"C",
        "\"N\",2,\"T\",X",
    };
    const struct {
        const char* what;
        void (*before)(RecordStore&);
    } stores[] = {
        {"a new store", [](RecordStore&) {}},
        {"a walk's, cleared",
         [](RecordStore& s) {
             parseDataFile(twoRecords, s);
             clearStore(s, FileName::kept);
             // Set after the clearing, so this store is empty of texts but has a field count of
             // its own, different from the 9 in the files.
             s.fieldCount = 3;
         }},
        {"a -0 in a record", [](RecordStore& s) { s.record(7).number = -0.0; }},
        {"a text past the count", [](RecordStore& s) { s.record(maxRecords).text[5] = "STALE"; }},
        {"a loaded file", [](RecordStore& s) { parseDataFile(twoRecords, s); }},
    };
    for (const auto& s : stores)
        for (const std::string& bytes : garbled) {
            auto store = freshStore();
            s.before(*store);
            // The copy is taken before the load and after the store has been prepared; it is what
            // a refused load must leave.
            const auto expected = std::make_unique<RecordStore>(*store);
            EXPECT_EQ(parseDataFile(bytes, *store), LoadError::garbled) << s.what;
            expectSameLoadedPart(*store, *expected, s.what);
        }
}

TEST(DataFile, AFaultSaysWhereAndWhat) {
    auto store = freshStore();
    LoadFault fault;
    const std::string bytes = fileWith("3", "7", "5X");
    ASSERT_EQ(parseDataFile(bytes, *store, &fault), LoadError::garbled);
    EXPECT_EQ(fault.problem, LoadProblem::notANumber);
    // The offset points at the first character of the faulty item, not at the letter that spoils
    // it.
    EXPECT_EQ(bytes.substr(fault.offset, 2), "5X");
    EXPECT_EQ(fault.announced, 3);
    EXPECT_EQ(describe(fault), "record 1, item 7: not a number");

    const std::string announced = fileWith("500", "7", "5");
    ASSERT_EQ(parseDataFile(announced, *store, &fault), LoadError::inputPastEnd);
    // The fault gives the count as the file states it, 500, although the store's own count is held
    // to 120.
    EXPECT_EQ(fault.announced, 500);
    // One record is present, so the first item missing is item 1 of record 2.
    EXPECT_EQ(describe(fault), "record 2, item 1: the file ends before this item");

    const std::string longTitle = "\"N\",0,\"" + std::string(256, 'T') + "\"";
    // The same LoadFault is used again; each load has to replace what the one before left in it.
    ASSERT_EQ(parseDataFile(longTitle, *store, &fault), LoadError::garbled);
    EXPECT_EQ(describe(fault), "header, item 3: a text longer than 255 characters");
    ASSERT_EQ(parseDataFile("\"N", *store, &fault), LoadError::garbled);
    EXPECT_EQ(describe(fault), "header, item 1: the file ends inside a quoted text");
}

std::string kibibyteOfEveryByte() {
    std::string bytes(1024, '\0');
    // The byte values 0 to 255 in order, four times over.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i % 256);
    return bytes;
}

TEST(DataFile, BinaryFilesAreRefused) {
    auto store = freshStore();
    EXPECT_EQ(parseDataFile(kibibyteOfEveryByte(), *store), LoadError::garbled);

    std::mt19937 random(8806);
    int refused = 0;
    const int files = 500;
    for (int round = 0; round < files; ++round) {
        std::string bytes(3000, '\0');
        for (char& b : bytes) b = static_cast<char>(random() % 256);
        auto junk = freshStore();
        // Any error counts as refused, inputPastEnd as well as garbled, since random bytes may
        // happen to end between two items.
        if (parseDataFile(bytes, *junk) != LoadError::none) ++refused;
    }
    EXPECT_EQ(refused, files);
}

TEST(DataFile, ABinaryFileTakesTheLoadErrorPath) {
    test::Harness h;
    h.putFile("8806.MMM", kibibyteOfEveryByte());
    h.journey("L<Enter>C8806.MMM<Enter>");
    // The keys stop before the Enter the message waits for, so it is still on the screen.
    EXPECT_EQ(h.at(12, 15, 51), "** ERROR ** Disk or other type..[ENTER] to continue");
    test::Harness back;
    back.putFile("8806.MMM", kibibyteOfEveryByte());
    // The second Enter answers the message and leads back to the menu, where the store must be as
    // empty as before.
    back.journey("L<Enter>C8806.MMM<Enter><Enter>");
    EXPECT_EQ(back.at(4, 53, 20), "Load An Old File    ");
    EXPECT_EQ(back.app.store.dataTitle, "");
    EXPECT_EQ(back.app.store.recordCount, 0);
    EXPECT_EQ(back.app.store.fieldNames[6], "");  // no control characters kept from it
}

// Every text the line editor can take (any byte, quotes, commas, line ends)
// and every number comes back from the file this program writes.
TEST(DataFile, EveryFileThisProgramWritesLoadsBack) {
    std::mt19937 random(1988);
    const auto randomText = [&](std::size_t longest) {
        // The length runs from 0 to longest, both included, so empty texts occur too.
        std::string t(random() % (longest + 1), '\0');
        for (char& c : t) c = static_cast<char>(random() % 256);
        return t;
    };
    // Besides the largest and smallest doubles the list has an infinity, 1e300 * 1e300, and a NaN.
    // numberItemText writes them as the largest double and as 0, so a field count with either
    // value still gives a readable item.
    const double numbers[] = {
        0,       -0.0,     0.05,    -0.25,  125.5,         1e16,        -1e16, 9.999999999999999e15,
        DBL_MAX, -DBL_MAX, DBL_MIN, 5e-324, 1e300 * 1e300, std::nan("")};
    // The last entry is built with a length because a plain literal "\0" would become an empty
    // string.
    const std::string awkward[] = {"\"",   "\"\"",     ",",         "\r\n",
                                   "\r",   "\n",       " ",         "\t",
                                   "\x1a", "\"A\",\"", "A\"\r\n\"", std::string(1, '\0')};
    // The first 256 rounds take the byte values one by one, the other 300 use random texts.
    for (int round = 0; round < 256 + 300; ++round) {
        auto store = freshStore();
        // First each byte value alone and around quotes, then random texts.
        const std::string byte(1, static_cast<char>(round % 256));
        const bool single = round < 256;
        store->dataTitle = single ? byte : randomText(60);
        store->dateLine = single ? "\"" + byte + "\"" : randomText(60);
        for (auto& name : store->fieldNames) name = single ? byte + "," + byte : randomText(69);
        store->fieldCount = single ? 7 : numbers[random() % std::size(numbers)];
        store->recordCount = single ? 2 : static_cast<int>(random() % (maxRecords + 1));
        for (int i = 1; i <= store->recordCount; ++i) {
            Record& r = store->record(i);
            // In the single-byte rounds fields 1, 3 and 5 hold the byte, and 0, 2 and 4 an awkward
            // text that changes with the round: round 0 takes entries 0, 2 and 4, round 1 takes 1,
            // 3 and 5.
            for (std::size_t f = 0; f < r.text.size(); ++f)
                r.text[f] = single ? (f % 2 ? byte : awkward[(round + f) % std::size(awkward)])
                                   : randomText(69);
            // Two 32-bit draws fill the 64 bits of a double, so very large, very small and
            // negative values come up.
            r.number = single ? numbers[round % std::size(numbers)]
                              : std::bit_cast<double>(std::uint64_t(random()) << 32 | random());
            // An infinity or a NaN is replaced by 1, so the records hold finite numbers.
            if (!std::isfinite(r.number)) r.number = 1;
        }
        const std::string bytes = dataFileBytes(*store);
        auto read = freshStore();
        LoadFault fault;
        ASSERT_EQ(parseDataFile(bytes, *read, &fault), LoadError::none)
            << "round " << round << ": " << describe(fault);
        EXPECT_EQ(read->recordCount, store->recordCount);
        EXPECT_EQ(read->dataTitle, store->dataTitle);
        EXPECT_EQ(read->dateLine, store->dateLine);
        EXPECT_EQ(read->fieldNames, store->fieldNames);
        // The texts are compared but the numbers are not: some doubles need 17 digits to be told
        // from their neighbours, and the file has 16.
        for (int i = 1; i <= store->recordCount; ++i)
            ASSERT_EQ(read->record(i).text, store->record(i).text) << "round " << round;
        // Numbers keep their 16 digits; the file read back loads again.
        EXPECT_EQ(parseDataFile(dataFileBytes(*read), *freshStore()), LoadError::none);
    }
}

// Everything of a store a load could write, for comparing stores whole.
std::string layoutOf(const RecordStore& s) {
    // numberItemText writes -0 as "0", so this comparison cannot tell the two apart;
    // expectSameLoadedPart does, by comparing bits.
    std::string out = std::to_string(s.recordCount) + "|" + numberItemText(s.fieldCount) + "|" +
                      s.dataTitle + "|" + s.dateLine;
    for (const auto& n : s.fieldNames) out += "|" + n;
    for (int i = 0; i <= slotBound; ++i) {
        for (const auto& t : s.record(i).text) out += "|" + t;
        out += "|" + numberItemText(s.record(i).number);
    }
    return out;
}

// A full file: the given texts, 120 records, each text `width` long.
std::string fullFile(char fill, std::size_t width) {
    auto store = freshStore();
    store->dataTitle = std::string(width, fill);
    for (auto& n : store->fieldNames) n = std::string(width / 2, fill);
    store->recordCount = maxRecords;
    for (int i = 1; i <= maxRecords; ++i) {
        // Each text is the fill, a quote and the record's number. With a width of 250 the longest
        // has 250 + 1 + 3 = 254 characters, still within the limit of 255. The quote makes the
        // writer double it in every text.
        for (auto& t : store->record(i).text)
            t = std::string(width, fill) + "\"" + std::to_string(i);
        // A quarter is exact in binary and short in decimal, so these numbers are written and read
        // back without loss.
        store->record(i).number = i + 0.25;
    }
    return dataFileBytes(*store);
}

// Loads one after another into the same store, as a walk does: a garbled
// file, wherever its fault, leaves the store exactly as the last good one
// left it, and no load's result depends on what came before it.
TEST(DataFile, LoadsInTurnLeaveNothingOfAGarbledFile) {
    const std::string full = fullFile('A', 200), other = fullFile('B', 20);
    // The opening quote of the last text in record 120. Within a text the doubled quote is
    // followed by the number and not by "AAA", so the search cannot stop there.
    const std::size_t lastRecord = full.rfind("\"AAA");
    // The order matters, as the steps share one store. Each garbled file comes after a good or cut
    // one whose contents must survive. The text of 300 characters is over the limit, lastRecord +
    // 10 keeps a quote and nine letters without an end, and the cut falls right after a line end
    // near the middle, between two records.
    const struct {
        const char* what;
        std::string bytes;
        LoadError error;
    } steps[] = {
        {"a full file", full, LoadError::none},
        {"garbled in the header", "\"N\",3,\"T\",X7,\"1\"", LoadError::garbled},
        {"garbled in the last record",
         full.substr(0, lastRecord) + "\"" + std::string(300, 'C') + "\"", LoadError::garbled},
        {"unclosed at the end", full.substr(0, lastRecord + 10), LoadError::garbled},
        {"a shorter file", other, LoadError::none},
        {"garbled after a shorter file", fileWith("2", "7", "1X"), LoadError::garbled},
        {"cut short", full.substr(0, full.find("\r\n", full.size() / 2) + 2),
         LoadError::inputPastEnd},
        {"garbled after a cut", fileWith("1", "7", "\"5\""), LoadError::garbled},
        {"the full file again", full, LoadError::none},
        {"a file of one record", fileWithCount("1", 1), LoadError::none},
    };
    auto store = freshStore();
    store->record(slotBound).text[2] = "UNTOUCHED";
    for (const auto& step : steps) {
        const std::string before = layoutOf(*store);
        // Copied before the load, so that the same bytes can be loaded a second time from the same
        // starting point.
        auto alone = std::make_unique<RecordStore>(*store);
        ASSERT_EQ(parseDataFile(step.bytes, *store), step.error) << step.what;
        if (step.error == LoadError::garbled) {
            EXPECT_EQ(layoutOf(*store), before) << step.what;
        } else {
            // The same load into a copy of the store as it was.
            parseDataFile(step.bytes, *alone);
            EXPECT_EQ(layoutOf(*store), layoutOf(*alone)) << step.what;
            // A load that is accepted has to change something; otherwise the comparison above
            // would also pass if nothing had been read.
            EXPECT_NE(layoutOf(*store), before) << step.what;
        }
        EXPECT_EQ(store->record(slotBound).text[2], "UNTOUCHED") << step.what;
    }
    EXPECT_EQ(store->recordCount, 1);
    // The last step read a single record, so record 2 still has the text from the full file loaded
    // before it: 200 letters, a quote and its number.
    EXPECT_EQ(store->record(2).text[0], std::string(200, 'A') + "\"2");
}

// The largest files a store can write are read whole from disk.
TEST(DataFile, AFullFileOfLongTextsLoadsFromDisk) {
    TempDir dir;
    const std::string bytes = fullFile('Q', 250);
    // Makes sure the file really is a large one: 720 texts of at least 252 characters come to more
    // than 181,000 bytes, against 131,072 here.
    ASSERT_GT(bytes.size(), 128u * 1024);
    writeFile(dir.path() / "8806.MMM", bytes);
    auto store = freshStore();
    store->workingPath = "8806.MMM";
    ASSERT_EQ(readDataFile(Drives(dir.path()), *store), LoadError::none);
    EXPECT_EQ(store->recordCount, maxRecords);
    EXPECT_EQ(dataFileBytes(*store), bytes);
    // The store also keeps the bytes as they were read from disk, and they must be complete as
    // well.
    EXPECT_EQ(store->onDisk.bytes, bytes);
}

}  // namespace
}  // namespace quendal
