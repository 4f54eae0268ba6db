// Start-up before the title: today's number and the settings file.
#include "harness.h"
#include "store/config_file.h"

namespace quendal::test {
namespace {

TEST(StartUp, TodayNumberIsYYMMDDAsANumber) {
    struct Case { LocalTime day; int number; } cases[] = {
        {{1989, 2, 5}, 890205}, {{1999, 12, 31}, 991231}, {{2000, 1, 1}, 101},
        {{2003, 7, 4}, 30704},  {{2026, 12, 22}, 261222}};
    for (const auto& c : cases) EXPECT_EQ(todayNumberOf(c.day), c.number) << c.number;

    Harness h;
    h.keys.setTime(LocalTime{1999, 12, 31, 23, 59, 59, 0});
    writeFile(h.dir.path() / "QDLCOLOR.DAT", configBytes(h.app.config));
    std::string report;
    ASSERT_TRUE(startUp(h.app, report)) << report;
    EXPECT_EQ(h.app.todayNumber, 991231);
    EXPECT_EQ(h.app.store.fieldCount, 7);
}

TEST(StartUp, ASettingsProblemStopsBeforeAnythingIsDrawn) {
    struct Case { const char* bytes; const char* words; } cases[] = {
        {nullptr, "file not found"},
        {"15,1,15,1,15,4,15,1,\"1001\",\"C\"\r\n\"  MAINT SHOP        \",\"MMM\"\r\n", "input past end"}};
    for (const auto& c : cases) {
        Harness h;
        if (c.bytes) writeFile(h.dir.path() / "QDLCOLOR.DAT", c.bytes);
        std::string report;
        EXPECT_FALSE(startUp(h.app, report));
        EXPECT_NE(report.find(c.words), std::string::npos) << report;
        EXPECT_EQ(report.find('\n'), std::string::npos);
        EXPECT_EQ(h.keys.frames(), 0);
    }
}

// A newcomer who starts the program in some other directory is told what a
// data directory is and how to get one, on the report's one line; a short
// file is no newcomer's, and gets no advice.
TEST(StartUp, AMissingSettingsFileSaysHowToStartInACopyOfTheSamples) {
    Harness h;
    std::string report;
    ASSERT_FALSE(startUp(h.app, report));
    EXPECT_EQ(report.rfind("QDLCOLOR.DAT: file not found; quendal starts in a data directory, "
                           "which holds its settings QDLCOLOR.DAT and the data files; to start "
                           "in a copy of the samples: cp -r /",
                           0),
              0u)
        << report;
    const std::string tail = "/quendal/samples ~/quendal && cd ~/quendal && quendal";
    ASSERT_GE(report.size(), tail.size());
    EXPECT_EQ(report.substr(report.size() - tail.size()), tail) << report;
    EXPECT_EQ(report.find('\n'), std::string::npos);

    writeFile(h.dir.path() / "QDLCOLOR.DAT", "15,1,15,1\r\n");
    ASSERT_FALSE(startUp(h.app, report));
    EXPECT_EQ(report, "QDLCOLOR.DAT: input past end");
}

TEST(StartUp, SettingsGiveTheColoursOfTheScreens) {
    Harness h;
    Config config = h.app.config;
    config.colors = ColorRoles{{14, 2}, {12, 2}, {0, 15}, {11, 2}};
    writeFile(h.dir.path() / "QDLCOLOR.DAT", configBytes(config));
    std::string report;
    ASSERT_TRUE(startUp(h.app, report));
    h.journey("", ScreenId::title);
    EXPECT_TRUE(h.colorAt(1, 1) == (ColorPair{12, 2}));  // the logo screen's frame
    EXPECT_TRUE(h.colorAt(4, 52) == (ColorPair{0, 7}));  // background 15 shows as 7
}

}  // namespace
}  // namespace quendal::test
