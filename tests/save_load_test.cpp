// Saving through the dialogue and the quit question; what a failed save keeps.
#include <sys/stat.h>

#include "app/menus.h"
#include "files/file_dialogs.h"
#include "harness.h"
#include "ui/kit.h"

namespace quendal::test {
namespace {

const ColorRoles roles = testColors();

// Leaves currentFileName unset, which makes the save dialogue ask for a new name; tests that want
// the question about keeping the name set it themselves. The .5 in the second record brings out
// how a fraction below one is written.
void fillStore(RecordStore& s) {
    s.fieldNames = {"DATE OF P.O.",          "P.O. NUMBER", "DEPARTMENT",
                    "NAME OF VENDOR",        "DESCRIPTION", "DESCRIPTION",
                    "TOTAL AMOUNT OF P.O. $"};
    s.dataTitle = "PURCHASE ORDERS";
    s.fieldCount = 7;
    s.recordCount = 2;
    s.record(1) = Record{{"8805", "1001", "LEG", "BLUERIDGE", "", ""}, 125.5};
    s.record(2) = Record{{"8806", "1002", "DTO", "BLUERIDGE", "", ""}, .5};
}

// The header line starts with the name of the seventh, numeric field, then the record count, title
// and field count, then the six text field names and the date line, empty here. Texts are quoted
// and numbers bare, .5 has no zero before its point, and every line ends in CR LF.
const std::string expectedBytes =
    "\"TOTAL AMOUNT OF P.O. $\",2,\"PURCHASE ORDERS\",7,\"DATE OF P.O.\",\"P.O. NUMBER\","
    "\"DEPARTMENT\",\"NAME OF VENDOR\",\"DESCRIPTION\",\"DESCRIPTION\",\"\"\r\n"
    "\"8805\",\"1001\",\"LEG\",\"BLUERIDGE\",\"\",\"\",125.5\r\n"
    "\"8806\",\"1002\",\"DTO\",\"BLUERIDGE\",\"\",\"\",.5\r\n";

TEST(SaveDialogue, NewNameDepartmentListDriveAndExactBytes) {
    Harness h;
    fillStore(h.app.store);
    // With no keys to read, the run stops at the first prompt and leaves it on the screen to be
    // examined. The 30-character prompt starts in column 15, so the cursor waits in column 45.
    h.run(runAskSaveName, "");
    EXPECT_EQ(h.at(1, 20, 40), "DEPARTMENT NAMES AND FILENAME EXTENSIONS");
    EXPECT_EQ(h.at(21, 1, 78),
              "If Maint.Flag File, Use Filename 1001-1012 / 1101-1112 / 1201-1212 Etc. + .Ext");
    EXPECT_EQ(h.at(23, 15, 30), "Enter New Filename (YYMM.EXT):");
    EXPECT_TRUE(h.shows(23, 34, "(YYMM.EXT)", roles.accent));
    EXPECT_EQ(h.scr().col(), 45);

    Harness save;
    fillStore(save.app.store);
    // Drive A is a directory of that name inside the harness directory. It has to exist before the
    // save, which does the writing there once "a" is pressed.
    std::filesystem::create_directory(save.dir.path() / "A");
    EXPECT_EQ(save.run(runAskSaveName, "8806.ppp<Enter>a"), ScreenId::mainMenu);
    EXPECT_EQ(readFile(save.dir.path() / "A" / "8806.PPP"), expectedBytes);
    EXPECT_EQ(save.app.store.currentFileName, "8806.PPP");
    EXPECT_EQ(save.app.store.workingPath, "8806.PPP");
    // The run ends when the dialogue returns and the main menu is not drawn, so the notice of the
    // save can still be read.
    EXPECT_EQ(save.at(12, 29, 18), "Saving  A:8806.PPP");
}

TEST(SaveDialogue, NameLimitIsTwelveCharacters) {
    Harness h;
    fillStore(h.app.store);
    // "M" reaches the stop and goes; "N", typed ahead of the take-back, with it.
    h.run(runAskSaveName, "ABCDEFGHIJKLMN<Enter>");
    // Enter puts the name into the store at once, so it can be checked here although the keys run
    // out before a drive is chosen.
    EXPECT_EQ(h.app.store.currentFileName, "ABCDEFGHIJKL");
    EXPECT_EQ(h.keys.beeps(), 1);
}

TEST(SaveDialogue, FlagFileModeAsksForAFlagFileName) {
    Harness h;
    fillStore(h.app.store);
    h.app.store.flagFileMode = true;
    h.run(runAskSaveName, "");
    EXPECT_EQ(h.at(23, 18, 44), "Enter new filename (1001-1012 + .EXTENSION) ");
    // The 44-character prompt from column 18 puts the cursor in column 62. The advice about flag
    // file names on row 21 is left out, since the prompt itself now gives the form.
    EXPECT_EQ(h.scr().col(), 62);
    EXPECT_EQ(h.at(21, 1, 20), std::string(20, ' '));
}

TEST(SaveDialogue, KeepTheNameReplacesTheFile) {
    Harness h;
    fillStore(h.app.store);
    h.app.store.currentFileName = "8806.PPP";
    // The file on disk is in lower case while the store holds the name in upper case, so the save
    // has to find it without regard to case.
    h.putFile("8806.ppp", "old contents");
    h.run(runAskSaveName, "");
    EXPECT_EQ(h.at(12, 17, 44), "Save file under filename of 8806.PPP ? (Y/N)");
    EXPECT_TRUE(h.shows(12, 45, "8806.PPP", roles.accent));
    EXPECT_EQ(h.at(25, 33, 14), "[Esc] for menu");
    // The x is refused with a beep and the question stays; Y keeps the name, and Space at the
    // drive question saves in the harness directory itself.
    h.run(runAskSaveName, "xY<Space>");
    EXPECT_EQ(h.keys.beeps(), 1);
    // Written over the file's own name on disk: no twin in another case.
    EXPECT_EQ(h.fileAt("8806.ppp"), expectedBytes);
    // Where the file system ignores case both spellings exist as one file, so existence alone
    // proves nothing. Only two separate files make this fail.
    EXPECT_FALSE(
        std::filesystem::exists(h.dir.path() / "8806.PPP") &&
        !std::filesystem::equivalent(h.dir.path() / "8806.PPP", h.dir.path() / "8806.ppp"));
}

// Where Esc leads depends on the path taken: at the drive question it goes to the first menu if
// the old name was kept, but to the main menu if a new one was typed. A name still being typed is
// dropped, while one ended with Enter stays in the store.
TEST(SaveDialogue, EscapesAndWhereTheyLead) {
    struct Case {
        const char* keys;
        ScreenId next;
        const char* nameAfter;
    } cases[] = {
        {"<Esc>", ScreenId::mainMenu, "8806.PPP"},
        {"y<Esc>", ScreenId::logoAndFirstMenu, "8806.PPP"},
        {"nNEW.PPP<Esc>", ScreenId::mainMenu, "8806.PPP"},
        // The new name is taken although nothing was saved.
        {"nNEW.PPP<Enter><Esc>", ScreenId::mainMenu, "NEW.PPP"},
    };
    for (const auto& c : cases) {
        Harness h;
        fillStore(h.app.store);
        h.app.store.currentFileName = "8806.PPP";
        EXPECT_EQ(h.run(runAskSaveName, c.keys), c.next) << c.keys;
        EXPECT_EQ(h.app.store.currentFileName, c.nameAfter) << c.keys;
        EXPECT_FALSE(std::filesystem::exists(h.dir.path() / "NEW.PPP"));
    }
}

TEST(SaveFailure, ReadOnlyDirectoryKeepsTheOldFileAndTheStore) {
    Harness h;
    fillStore(h.app.store);
    h.app.store.currentFileName = "8806.PPP";
    const auto drive = h.dir.path() / "A";
    std::filesystem::create_directory(drive);
    writeFile(drive / "8806.PPP", "old contents");
    // Without write permission on the directory, no file can be created or renamed in it. Root is
    // not bound by such permissions, so the save has to run as an ordinary user.
    chmod(drive.c_str(), 0555);
    EXPECT_TRUE(asUnprivilegedUser([&] {
        // The conditions are joined into the one result that the helper passes back. The run gives
        // nullopt because the keys end while the error box still waits for Enter.
        return h.run(runAskSaveName, "ya") == std::nullopt &&
               h.at(12, 12, 57) == "** ERROR ** Check disk drive or printer. [ENTER] for menu" &&
               h.keys.beeps() == 1 && h.app.store.recordCount == 2;
    }));
    // Write permission has to come back before the harness can remove the directory and its
    // contents.
    chmod(drive.c_str(), 0755);
    EXPECT_EQ(readFile(drive / "8806.PPP"), "old contents");
    // One entry means the failed save left no temporary file beside the old one.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(drive), {}), 1);
}

TEST(SaveFailure, AReadOnlyFileIsNotReplaced) {
    Harness h;
    fillStore(h.app.store);
    h.app.store.currentFileName = "8806.PPP";
    h.putFile("8806.PPP", "old contents");
    // The directory stays writable, so the system would let another file be renamed over this one.
    // The refusal has to come from the save looking at the file itself.
    chmod((h.dir.path() / "8806.PPP").c_str(), 0444);
    EXPECT_EQ(h.run(runAskSaveName, "yc<Enter>"), ScreenId::mainMenu);
    EXPECT_EQ(h.at(12, 12, 57), "** ERROR ** Check disk drive or printer. [ENTER] for menu");
    EXPECT_EQ(h.keys.beeps(), 1);
    EXPECT_EQ(h.fileAt("8806.PPP"), "old contents");
    EXPECT_EQ(h.app.store.recordCount, 2);
}

TEST(SaveFailure, ErrorBoxThenMainMenuWithNothingHalfWritten) {
    // A directory where the file should go: the final step of the save fails.
    Harness h;
    fillStore(h.app.store);
    h.app.store.currentFileName = "8806.PPP";
    std::filesystem::create_directory(h.dir.path() / "8806.PPP");
    EXPECT_EQ(h.run(runAskSaveName, "yc<Enter>"), ScreenId::mainMenu);
    EXPECT_EQ(h.keys.beeps(), 1);
    EXPECT_EQ(h.app.store.recordCount, 2);
    // Nothing here sets workingPath beforehand: the dialogue fills it in even though the save then
    // fails.
    EXPECT_EQ(h.app.store.workingPath, "8806.PPP");
    EXPECT_TRUE(std::filesystem::is_directory(h.dir.path() / "8806.PPP"));
    // Lock files may stay behind, so they are left out of the list; any other extra name would be
    // a remnant of the save.
    EXPECT_EQ(namesBesideLocks(h.dir.path()), std::vector<std::string>{"8806.PPP"});
}

TEST(SaveFailure, InvalidNamesAreRefusedAndTouchNothing) {
    // The names try a way out of the directory, a subdirectory, a wildcard, an empty entry and a
    // space in the middle.
    for (const char* name : {"../X.PPP", "A/B.PPP", "*.PPP", "<Enter>", "88 06.PPP"}) {
        Harness h;
        fillStore(h.app.store);
        // The "<Enter>" case is already a complete, empty entry; a second Enter would be read by
        // whatever comes next.
        const std::string keys = std::string(name) + (name[0] == '<' ? "" : "<Enter>") + "c<Enter>";
        EXPECT_EQ(h.run(runAskSaveName, keys), ScreenId::mainMenu) << name;
        EXPECT_EQ(h.keys.beeps(), 1) << name;
        EXPECT_EQ(h.app.store.recordCount, 2);
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(h.dir.path()), {}), 0) << name;
        // This is where "../X.PPP" would have landed, outside the directory counted above.
        EXPECT_FALSE(std::filesystem::exists(h.dir.path().parent_path() / "X.PPP"));
    }
}

TEST(QuitQuestion, YesSavesToTheCurrentDriveAndEnds) {
    Harness h;
    fillStore(h.app.store);
    h.app.store.currentFileName = "8806.PPP";
    h.app.store.currentDrive = "A:";
    EXPECT_EQ(h.run([](App& a) { return runQuit(a, QuitFrom::mainMenu); }, ""), std::nullopt);
    EXPECT_TRUE(
        h.shows(12, 14, "Save this file before quitting ? (Y/N) or [ESC] Menu", roles.accent));
    EXPECT_EQ(h.scr().cell(11, 1).ch, 201);

    Harness yes;
    fillStore(yes.app.store);
    yes.app.store.currentFileName = "8806.PPP";
    yes.app.store.workingPath = "8806.PPP";
    EXPECT_EQ(yes.run([](App& a) { return runQuit(a, QuitFrom::mainMenu); }, "y"),
              ScreenId::exitProgram);
    EXPECT_EQ(yes.fileAt("8806.PPP"), expectedBytes);
    // Leaving the program clears the screen to grey on black, and the corner cell stands for the
    // whole.
    EXPECT_TRUE(yes.colorAt(1, 1) == greyOnBlack);
}

TEST(QuitQuestion, NoEndsAndOtherKeysReturnSilently) {
    Harness no;
    fillStore(no.app.store);
    EXPECT_EQ(no.run([](App& a) { return runQuit(a, QuitFrom::firstMenu); }, "N"),
              ScreenId::exitProgram);
    EXPECT_TRUE(no.colorAt(25, 80) == greyOnBlack);
    // Any key but yes or no counts as a change of mind, so it returns to the menu without the beep
    // that other questions give.
    for (const char* key : {"<Esc>", "x", "<F1>"}) {
        Harness h;
        fillStore(h.app.store);
        EXPECT_EQ(h.run([](App& a) { return runQuit(a, QuitFrom::mainMenu); }, key),
                  ScreenId::mainMenu);
        EXPECT_EQ(h.keys.beeps(), 0);
    }
    // With no data in the store there is nothing to save, so the program ends without asking and
    // without reading a key.
    Harness empty;
    EXPECT_EQ(empty.run([](App& a) { return runQuit(a, QuitFrom::mainMenu); }, ""),
              ScreenId::exitProgram);
    EXPECT_TRUE(empty.colorAt(1, 1) == greyOnBlack);
}

TEST(QuitQuestion, UnnamedFileFailsThenALaterSaveDoesNotEnd) {
    Harness h;
    fillStore(h.app.store);
    // The quit question is answered with y, but the store has no name, so the save fails and Enter
    // closes the error box. The save by F5 then succeeds. The wish to quit must be dropped at the
    // failure, or this later save would end the program.
    h.journey("qy<Enter><F5>8807.PPP<Enter>c", ScreenId::mainMenu);
    EXPECT_FALSE(h.app.quitAfterSave);
    EXPECT_EQ(h.fileAt("8807.PPP"), expectedBytes);
    // Back at the main menu rather than ended.
    EXPECT_EQ(h.at(8, 43, 22), "CURRENT FILE: 8807.PPP");
}

}  // namespace
}  // namespace quendal::test
