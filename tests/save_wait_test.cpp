// A save that meets another copy's save of the file, stuck there: quiet for a
// second, then the waiting box; Esc stops it, ten seconds end it with the
// error box, and a hang-up meanwhile still keeps the work.
#include <memory>

#include "harness.h"
#include "other_locks.h"
#include "store/data_file.h"
#include "store/sharing.h"

namespace quendal::test {
namespace {

namespace fs = std::filesystem;

const fs::path samples = QUENDAL_SAMPLES_DIR;
const ColorRoles roles = testColors();

// 8806.MMM loaded and retitled, its save lock held by a copy stopped in the
// middle of a save.
struct StuckSave : ::testing::Test {
    Harness h;
    pid_t holder = -1;
    std::string before;
    void SetUp() override {
        fs::copy_file(samples / "8806.MMM", h.dir.path() / "8806.MMM");
        before = h.fileAt("8806.MMM");
        h.journey("L<Enter>C8806.MMM<Enter>888<Enter>nRETITLED<Enter>y");
        ASSERT_EQ(h.app.store.dataTitle, "RETITLED");
        const fs::path file = h.dir.path() / "8806.MMM";
        holder = stoppedChild([file] { static SaveLock lock(file); });
    }
    void TearDown() override { endChild(holder); }
};

TEST_F(StuckSave, AfterASecondTheBoxSaysWhyAndEscStopsWithNothingWritten) {
    // Within the first second: the Saving notice alone.
    h.journey("<F5>yc<wait 0.5>", ScreenId::mainMenu);
    EXPECT_EQ(h.at(12, 29, 7), "Saving ");
    EXPECT_FALSE(h.fileAt("8806.SAV").empty()) << "the hang-up kept the work";
    fs::remove(h.dir.path() / "8806.SAV");

    h.journey("<F5>yc<wait 1.5>", ScreenId::mainMenu);
    const std::string waiting = "Waiting for another copy to finish saving 8806.MMM...";
    EXPECT_TRUE(h.shows(12, centredInWideBox(waiting), waiting, roles.accent));
    EXPECT_TRUE(showsLegend(h, 14, 34, "[ESC] to stop", roles));
    EXPECT_EQ(h.at(11, 1, 1), "\xC9");
    EXPECT_EQ(h.at(15, 79, 1), "\xBC");
    EXPECT_EQ(h.fileAt("8806.MMM"), before);
    fs::remove(h.dir.path() / "8806.SAV");

    // Esc: the main menu, nothing written; other keys beep meanwhile.
    const int beeps = h.keys.beeps();
    h.journey("<F5>yc<wait 1.5>x<Esc>", ScreenId::mainMenu);
    EXPECT_EQ(h.keys.beeps(), beeps + 2);  // the box's, the x's
    EXPECT_EQ(h.at(8, 43, 22), "CURRENT FILE: 8806.MMM");
    EXPECT_EQ(h.fileAt("8806.MMM"), before);
    EXPECT_EQ(h.app.store.dataTitle, "RETITLED");
}

TEST_F(StuckSave, EscAfterTheQuitQuestionDoesNotEndTheProgram) {
    h.journey("Qy<wait 1.5><Esc>", ScreenId::mainMenu);
    EXPECT_EQ(h.at(8, 43, 22), "CURRENT FILE: 8806.MMM");
    EXPECT_FALSE(h.app.quitAfterSave);
    EXPECT_EQ(h.fileAt("8806.MMM"), before);
}

TEST_F(StuckSave, TenSecondsEndTheWaitWithTheSaveErrorBox) {
    h.journey("<F5>yc<wait 11>", ScreenId::mainMenu);
    const std::string error = "** ERROR ** Check disk drive or printer. [ENTER] for menu";
    EXPECT_EQ(h.at(12, 12, int(error.size())), error);
    const std::string reason = "8806.MMM is being saved by another copy; try again";
    EXPECT_EQ(h.at(14, centredInWideBox(reason), int(reason.size())), reason);
    EXPECT_EQ(h.fileAt("8806.MMM"), before);
}

TEST_F(StuckSave, OnceTheOtherCopyIsGoneTheSaveTakesNoWait) {
    endChild(holder);
    holder = stoppedChild([] {});
    h.journey("<F5>yc", ScreenId::mainMenu);
    EXPECT_EQ(h.at(8, 43, 22), "CURRENT FILE: 8806.MMM");
    auto saved = std::make_unique<RecordStore>();
    ASSERT_EQ(parseDataFile(h.fileAt("8806.MMM"), *saved), LoadError::none);
    EXPECT_EQ(saved->dataTitle, "RETITLED");
}

}  // namespace
}  // namespace quendal::test
