// Start-up before the title: today's number and the settings file.
#include <filesystem>
#include <string>

#include "app/run.h"
#include "harness.h"
#include "store/config_file.h"

namespace quendal::test {
namespace {

TEST(StartUp, TodayNumberIsYYMMDDAsANumber) {
    struct Case {
        LocalTime day;
        int number;
    } cases[] = {{{1989, 2, 5}, 890205},
                 {{1999, 12, 31}, 991231},
                 {{2000, 1, 1}, 101},
                 {{2003, 7, 4}, 30704},
                 {{2026, 12, 22}, 261222}};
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
    struct Case {
        const char* bytes;
        const char* words;
    } cases[] = {{nullptr, "file not found"},
                 {"15,1,15,1,15,4,15,1,\"1001\",\"C\"\r\n\"  MAINT SHOP        \",\"MMM\"\r\n",
                  "input past end"}};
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
// data directory is and how to get one, on the report's one line: a copy of
// the installed samples where they are there, else of the build's own (a
// build run from its checkout), else none; a path the shell would split is
// quoted. A short file is no newcomer's, and gets no advice.
TEST(StartUp, AMissingSettingsFileSaysHowToStartInACopyOfTheSamples) {
    TempDir places;
    const auto samples = [&](const std::string& name) {
        std::filesystem::create_directories(places.path() / name);
        writeFile(places.path() / name / "QDLCOLOR.DAT", "15,1\r\n");
        return places.path() / name;
    };
    const auto installed = samples("share/quendal/samples");
    const auto checkout = samples("checkout/samples");
    const auto blank = samples("my apps/it's samples");
    const auto noSettings = places.path() / "empty";
    std::filesystem::create_directories(noSettings);
    const std::string what =
        "QDLCOLOR.DAT: file not found; quendal starts in a data directory, "
        "which holds its settings QDLCOLOR.DAT and the data files";
    const std::string tail = " ~/quendal && cd ~/quendal && quendal";
    const auto copy = [&](const std::string& word) {
        return what + "; to start in a copy of the samples: cp -r " + word + tail;
    };
    struct Case {
        std::filesystem::path installed, uninstalled;
        std::string report;
    } cases[] = {
        {installed, checkout, copy(installed.string())},
        {places.path() / "missing", checkout, copy(checkout.string())},
        {noSettings, checkout, copy(checkout.string())},  // a directory, but no samples
        {places.path() / "missing", "", what},            // a distribution's build
        {"", places.path() / "missing", what},
        {"", noSettings, what},
        {installed, "", copy(installed.string())},
        {blank, checkout, copy("'" + places.path().string() + "/my apps/it'\\''s samples'")},
    };
    for (const auto& c : cases) {
        const std::string report = missingSettingsReport(c.installed, c.uninstalled);
        EXPECT_EQ(report, c.report);
        EXPECT_EQ(report.find('\n'), std::string::npos);
    }

    // The program's own places: the build's install location, else this
    // build's checkout.
    Harness h;
    std::string report;
    ASSERT_FALSE(startUp(h.app, report));
    EXPECT_EQ(report, missingSettingsReport(QUENDAL_INSTALLED_SAMPLES, QUENDAL_SAMPLES_DIR));
    const bool isInstalled =
        std::filesystem::exists(std::filesystem::path(QUENDAL_INSTALLED_SAMPLES) / "QDLCOLOR.DAT");
    EXPECT_NE(report.find(isInstalled ? QUENDAL_INSTALLED_SAMPLES : QUENDAL_SAMPLES_DIR),
              std::string::npos)
        << report;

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
