// What becomes of unsaved work when input ends for good.
#include "store/emergency_save.h"

#include <sys/stat.h>

#include <filesystem>

#include "harness.h"
#include "store/data_file.h"

namespace quendal::test {
namespace {

namespace fs = std::filesystem;

const fs::path samples = QUENDAL_SAMPLES_DIR;
const std::string load8806 = "L<Enter>C8806.MMM<Enter>";
const std::string newTitle = "888<Enter>nNEW TITLE<Enter>y";

std::vector<std::string> namesIn(const fs::path& dir) {
    return namesBesideLocks(dir);
}

// The sample 8806.MMM with the title the journey types.
std::string retitled(const std::string& title) {
    auto store = std::make_unique<RecordStore>();
    EXPECT_EQ(parseDataFile(readFile(samples / "8806.MMM"), *store), LoadError::none);
    store->dataTitle = title;
    return dataFileBytes(*store);
}

struct Loaded : Harness {
    Loaded() { putFile("8806.MMM", readFile(samples / "8806.MMM")); }
};

TEST(EmergencySave, AChangedFileIsWrittenBesideItUnderSav) {
    Loaded h;
    h.journey(load8806 + newTitle);
    ASSERT_EQ(h.app.store.dataTitle, "NEW TITLE");
    EXPECT_EQ(h.fileAt("8806.SAV"), retitled("NEW TITLE"));
    EXPECT_EQ(h.fileAt("8806.MMM"), readFile(samples / "8806.MMM"));
    EXPECT_EQ(h.app.exitNote, "quendal: input ended with unsaved changes; they were saved in " +
                                  (h.dir.path() / "8806.SAV").string());
    EXPECT_EQ(namesIn(h.dir.path()), (std::vector<std::string>{"8806.MMM", "8806.SAV"}));
}

TEST(EmergencySave, NeverOverAFileThatIsThere) {
    Loaded h;
    h.putFile("8806.SAV", "earlier");
    h.putFile("8806.sa1", "earlier too");
    h.journey(load8806 + newTitle);
    EXPECT_EQ(h.fileAt("8806.SAV"), "earlier");
    EXPECT_EQ(h.fileAt("8806.sa1"), "earlier too");
    EXPECT_EQ(h.fileAt("8806.SA2"), retitled("NEW TITLE"));

    const auto names = emergencyNames("8806.MMM");
    ASSERT_EQ(names.size(), 100u);
    EXPECT_EQ(names[0], "8806.SAV");
    EXPECT_EQ(names[1], "8806.SA1");
    EXPECT_EQ(names[9], "8806.SA9");
    EXPECT_EQ(names[10], "8806.S10");
    EXPECT_EQ(names[99], "8806.S99");
    EXPECT_EQ(emergencyNames("")[0], "QUENDAL.SAV");
    EXPECT_EQ(emergencyNames("88 06")[0], "QUENDAL.SAV");
    EXPECT_EQ(emergencyNames("template.mmm")[0], "TEMPLATE.SAV");
    EXPECT_EQ(emergencyNames("NOEXT")[0], "NOEXT.SAV");
}

TEST(EmergencySave, WhatMatchesTheDiskOrHoldsNothingIsNotWritten) {
    const struct {
        const char* what;
        std::string keys;
    } cases[] = {
        {"nothing typed", ""},
        {"a file loaded and left alone", load8806},
        {"a title answered as it was", load8806 + "888<Enter>y"},
        {"a changed file saved", load8806 + newTitle + "<F5>yc"},
    };
    for (const auto& c : cases) {
        Loaded h;
        h.journey(c.keys);
        EXPECT_EQ(h.app.exitNote, "") << c.what;
        EXPECT_EQ(namesIn(h.dir.path()), std::vector<std::string>{"8806.MMM"}) << c.what;
    }
}

TEST(EmergencySave, AFileClearedThroughTheMenuIsNotKept) {
    Loaded h;
    h.journey(load8806 + newTitle + "8<Enter>y");
    EXPECT_FALSE(hasData(h.app.store));
    EXPECT_EQ(h.app.exitNote, "");
    EXPECT_EQ(namesIn(h.dir.path()), std::vector<std::string>{"8806.MMM"});
}

TEST(EmergencySave, ChangesAfterASaveAreKept) {
    Loaded h;
    h.journey(load8806 + newTitle + "<F5>yc" + "888<Enter>nLATER<Enter>y");
    EXPECT_EQ(h.fileAt("8806.MMM"), retitled("NEW TITLE"));
    EXPECT_EQ(h.fileAt("8806.SAV"), retitled("LATER"));
}

TEST(EmergencySave, ANewFileGoesToQuendalSavOnC) {
    Harness h;
    fs::create_directory(h.dir.path() / "A");
    h.app.store.dateLine = "JUNE 1988";
    h.app.store.currentDrive = "A:";
    h.journey("", ScreenId::mainMenu);
    EXPECT_EQ(h.fileAt("QUENDAL.SAV"), dataFileBytes(h.app.store));
    EXPECT_TRUE(fs::is_empty(h.dir.path() / "A"));
}

TEST(EmergencySave, AFileFromAnotherDriveIsKeptThere) {
    Harness h;
    h.putFile("8806.MMM", readFile(samples / "8806.MMM"), "A");
    h.journey("L<Enter>A8806.MMM<Enter>" + newTitle);
    EXPECT_EQ(readFile(h.dir.path() / "A" / "8806.SAV"), retitled("NEW TITLE"));

    // A drive that refuses the file leaves it to C:.
    Harness locked;
    locked.putFile("8806.MMM", readFile(samples / "8806.MMM"), "A");
    chmod(locked.dir.path().c_str(), 0777);
    chmod((locked.dir.path() / "A").c_str(), 0555);
    EXPECT_TRUE(asUnprivilegedUser([&] {
        locked.journey("L<Enter>A8806.MMM<Enter>" + newTitle);
        return locked.app.exitNote.find((locked.dir.path() / "8806.SAV").string()) !=
               std::string::npos;
    }));
    chmod((locked.dir.path() / "A").c_str(), 0755);
    EXPECT_EQ(locked.fileAt("8806.SAV"), retitled("NEW TITLE"));
    EXPECT_EQ(namesIn(locked.dir.path() / "A"), std::vector<std::string>{"8806.MMM"});
}

TEST(EmergencySave, QuittingThroughTheMenusWritesNothing) {
    Loaded h;
    h.journey(load8806 + newTitle + "qn");
    EXPECT_EQ(h.app.exitNote, "");
    EXPECT_EQ(namesIn(h.dir.path()), std::vector<std::string>{"8806.MMM"});
}

}  // namespace
}  // namespace quendal::test
