// The sample data directory that `make run` starts in.
#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "harness.h"
#include "store/config_file.h"
#include "store/data_file.h"

namespace quendal {
namespace {

namespace fs = std::filesystem;
using test::readFile;

const fs::path samples = QUENDAL_SAMPLES_DIR;

// Equal bytes after a parse and a rewrite show that quoting, number forms and line ends all
// survive a load followed by a save.
TEST(Samples, EveryDataFileParsesFullyAndIsWrittenBackByteForByte) {
    std::set<std::string> seen;
    for (const auto& entry : fs::directory_iterator(samples)) {
        const std::string name = entry.path().filename().string();
        // The settings file has another format and its own test below, so it must not reach the
        // data file parser.
        if (!entry.is_regular_file() || name == configFileName || name[0] == '.') continue;
        seen.insert(name);
        const std::string bytes = readFile(entry.path());
        auto store = std::make_unique<RecordStore>();
        ASSERT_EQ(parseDataFile(bytes, *store), LoadError::none) << name;
        EXPECT_EQ(dataFileBytes(*store), bytes) << name;
        EXPECT_EQ(store->fieldCount, 7) << name;
        for (int i = 1; i <= store->recordCount; ++i)
            for (const auto& t : store->record(i).text) EXPECT_LE(t.size(), 69u) << name;
    }
    const std::set<std::string> expected = {
        "8801.MMM", "8802.MMM",     "8803.MMM",     "8804.MMM",    "8805.MMM",
        "8806.MMM", "8801.PPP",     "8802.PPP",     "8803.PPP",    "1001.FFF",
        "1002.FFF", "TEMPLATE.MMM", "TEMPLATE.PPP", "TEMPLATE.FFF"};
    // Comparing whole sets catches a missing sample as well as a stray one; an empty directory
    // would otherwise pass the loop unnoticed.
    EXPECT_EQ(seen, expected);
}

TEST(Samples, TheSettingsFileReadsFullyAndIsWrittenBackByteForByte) {
    Config config;
    ASSERT_EQ(readConfig(samples / configFileName, config), ConfigError::none);
    EXPECT_EQ(configBytes(config), readFile(samples / configFileName));
    EXPECT_EQ(config.flagStartFile, "1001");
    EXPECT_EQ(config.defaultDrive, "C");
    EXPECT_EQ(config.colors.highlight, (ColorPair{15, 4}));
    EXPECT_EQ(config.departments[0].extension, "MMM");
    // The length is exact, so a shorter department name must carry its padding in the file.
    for (const auto& d : config.departments) EXPECT_EQ(d.name.size(), 20u) << d.name;
}

TEST(Samples, TheTourFindsWhatItLooksFor) {
    Drives drives(samples);
    int blueridge = 0;
    for (const char* name :
         {"8801.MMM", "8802.MMM", "8803.MMM", "8804.MMM", "8805.MMM", "8806.MMM"}) {
        auto store = std::make_unique<RecordStore>();
        // readDataFile takes the file to read from workingPath, so this must be set before the
        // call.
        store->workingPath = name;
        ASSERT_EQ(readDataFile(drives, *store), LoadError::none) << name;
        for (int i = 1; i <= store->recordCount; ++i)
            if (store->record(i).text[1].rfind("BLU", 0) == 0) ++blueridge;
    }
    EXPECT_GE(blueridge, 6);

    // Flag files hold due dates as YYMMDD.
    for (const char* name : {"1001.FFF", "1002.FFF"}) {
        auto store = std::make_unique<RecordStore>();
        store->workingPath = name;
        ASSERT_EQ(readDataFile(drives, *store), LoadError::none) << name;
        ASSERT_GT(store->recordCount, 0) << name;
        for (int i = 1; i <= store->recordCount; ++i) {
            const double due = store->record(i).number;
            // As a number a date loses its leading zeros: 000101 becomes 101, the lowest date, and
            // 991231 is the highest.
            EXPECT_GE(due, 101) << name;
            EXPECT_LE(due, 991231) << name;
        }
    }

    // A drive with nothing on it lists as empty, not as an error.
    const DirListing floppy = drives.list("A:", "*");
    EXPECT_EQ(floppy.error, FileError::none);
    EXPECT_TRUE(floppy.entries.empty());
}

}  // namespace
}  // namespace quendal
