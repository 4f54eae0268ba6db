// What the file layer reports beyond its verdict: where a data file's reading
// ended, and the settings items that a strict reader would refuse.
#include <gtest/gtest.h>

#include <memory>

#include "harness.h"
#include "store/config_file.h"
#include "store/data_file.h"

namespace quendal {
namespace {

using test::TempDir;
using test::writeFile;

// The 1 in the header is the number of records to read, and the 7 goes with the seven names after
// it, the last of them empty.
const std::string header = "\"N\",1,\"T\",7,\"A\",\"B\",\"C\",\"D\",\"E\",\"F\",\"\"\r\n";
const std::string record = "\"1\",\"2\",\"3\",\"4\",\"5\",\"6\",7\r\n";

// The second tail has the shape of a whole record, yet the end stays behind the first one: reading
// stops at the header's count, not where the bytes run out. The end is filled in even when the
// load succeeds.
TEST(LoadFaultEnd, IsTheByteAfterTheLastItemAndItsLineEnd) {
    for (const std::string& tail :
         {std::string(), std::string("\"EXTRA\",\"\",\"\",\"\",\"\",\"\",1\r\n")}) {
        auto store = std::make_unique<RecordStore>();
        LoadFault fault;
        const std::string bytes = header + record + tail;
        ASSERT_EQ(parseDataFile(bytes, *store, &fault), LoadError::none);
        EXPECT_EQ(fault.end, header.size() + record.size());
    }
}

// The first line carries ten items and each department two, so 10 + 2 * 20 makes the 50 items of
// the settings, and a tail starts at item 51.
std::string settingsWith(const std::string& firstLine, const std::string& tail = "") {
    std::string s = firstLine + "\r\n";
    for (int d = 0; d < departmentCount; ++d) s += "\"  ----------------- \",\"*\"\r\n";
    return s + tail;
}

TEST(ConfigFaults, ListWhatTheProgramReadsWithoutComplaint) {
    TempDir dir;
    const auto file = dir.path() / configFileName;
    struct Case {
        std::string firstLine, tail;
        std::vector<std::pair<int, std::string>> faults;
    } cases[] = {
        {"15,1,15,1,15,4,15,1,\"1001\",\"C\"", "", {}},
        {"15,1,BLUE,1,16,4,15,-1,\"1001\",\"C\"",
         "",
         {{3, "not a number"}, {5, "not a colour number 0-15"}, {8, "not a colour number 0-15"}}},
        {"15,1,15,1,15,4,15,1.5,\"1001\",\"C\"",
         "\"MORE\"\r\n",
         {{8, "not a colour number 0-15"}, {51, "more than the 50 items of the settings"}}},
    };
    // Items count from 1 across the file: BLUE is item 3, 16 is item 5, -1 and 1.5 are item 8.
    // None of these faults changes the verdict, which stays none.
    for (const Case& c : cases) {
        writeFile(file, settingsWith(c.firstLine, c.tail));
        Config config;
        std::vector<ConfigFault> faults;
        EXPECT_EQ(readConfig(file, config, &faults), ConfigError::none);
        std::vector<std::pair<int, std::string>> got;
        for (const ConfigFault& f : faults) got.emplace_back(f.item, f.problem);
        EXPECT_EQ(got, c.faults) << c.firstLine;
    }
    // The program reads such a file as before: colours held to 0..15.
    writeFile(file, settingsWith("15,1,BLUE,1,16,4,15,-1,\"1001\",\"C\""));
    Config config;
    ASSERT_EQ(readConfig(file, config), ConfigError::none);
    // Each role takes two neighbouring items: BLUE and 1 give {0, 1}, 16 and 4 give {15, 4}, 15
    // and -1 give {15, 0}.
    EXPECT_EQ(config.colors.frame, (ColorPair{0, 1}));
    EXPECT_EQ(config.colors.highlight, (ColorPair{15, 4}));
    EXPECT_EQ(config.colors.accent, (ColorPair{15, 0}));

    const std::string whole = settingsWith("15,1,15,1,15,4,15,1,\"1001\",\"C\"");
    // The + 2 keeps the CR LF, so the ten items of the first line are whole, NAME is item 11 and
    // the unclosed OPEN is item 12.
    writeFile(file, whole.substr(0, whole.find("\r\n") + 2) + "\"NAME\",\"OPEN");
    std::vector<ConfigFault> faults;
    EXPECT_EQ(readConfig(file, config, &faults), ConfigError::inputPastEnd);
    // Stops the test here when nothing was reported, since back() on an empty vector is undefined.
    ASSERT_FALSE(faults.empty());
    EXPECT_EQ(faults.back().item, 12);
    EXPECT_EQ(faults.back().problem, "the file ends inside a quoted text");
}

}  // namespace
}  // namespace quendal
