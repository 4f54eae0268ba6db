// What a load tells of the directory it shares: a lock file that is none,
// once, before the copy goes on alone; a file it may not read, with the
// owner and mode that refuse it.
#include <sys/stat.h>

#include "harness.h"

namespace quendal::test {
namespace {

namespace fs = std::filesystem;

const fs::path samples = QUENDAL_SAMPLES_DIR;
const ColorRoles roles = testColors();

TEST(SharingOff, ALockFileThatIsNoneIsToldOnceAndTheFileLoads) {
    const struct {
        const char* what;
        std::function<void(const fs::path&)> make;
    } cases[] = {
        {"a FIFO", [](const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0666), 0); }},
        {"a directory", [](const fs::path& p) { fs::create_directory(p); }},
        {"a link", [](const fs::path& p) { fs::create_symlink("8806.MMM", p); }},
    };
    for (const auto& c : cases) {
        Harness h;
        fs::copy_file(samples / "8806.MMM", h.dir.path() / "8806.MMM");
        c.make(h.dir.path() / ".8806.MMM.lock");
        h.journey("L<Enter>C8806.MMM<Enter>");
        const std::string notice = "Sharing is off for 8806.MMM: .8806.MMM.lock is not a lock file";
        EXPECT_TRUE(h.shows(12, centredInWideBox(notice), notice, roles.accent)) << c.what;
        EXPECT_TRUE(showsLegend(h, 14, 31, "[ENTER] to continue", roles)) << c.what;
        const int beeps = h.keys.beeps();
        h.journey("L<Enter>C8806.MMM<Enter>x<Enter>");
        EXPECT_EQ(h.keys.beeps(), beeps + 2) << c.what;  // the notice's, the x's
        EXPECT_EQ(h.at(8, 43, 22), "CURRENT FILE: 8806.MMM") << c.what;
        EXPECT_EQ(h.app.store.recordCount, 5) << c.what;
        // The copy goes on alone: its save is neither locked nor stopped.
        h.journey("<F5>yc", ScreenId::mainMenu);
        EXPECT_EQ(h.at(8, 43, 22), "CURRENT FILE: 8806.MMM") << c.what;
    }
}

TEST(LoadError, AFileThatMayNotBeReadSaysWhose) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to load as another user";
    // Read here: the checkout may lie where the other user cannot look.
    const std::string sample = readFile(samples / "8806.MMM");
    EXPECT_TRUE(asUnprivilegedUser([&sample] {
        Harness h;
        writeFile(h.dir.path() / "8806B.MMM", sample);
        fs::permissions(h.dir.path() / "8806B.MMM", fs::perms::owner_write);
        h.journey("L<Enter>C8806B.MMM<Enter>");
        const std::string error = "** ERROR ** Disk or other type..[ENTER] to continue";
        const std::string reason = "Permission denied: 8806B.MMM is nobody's, -w-------";
        return h.at(12, 15, int(error.size())) == error &&
               h.at(14, centredInWideBox(reason), int(reason.size())) == reason &&
               h.at(15, 1, 1) == "\xC8";
    }));
}

}  // namespace
}  // namespace quendal::test
