// Disk Directory: the drive prompt, the listing of every entry and the
// removal of one named file.
#include "disk/disk_directory.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <functional>

#include "disk/removal_name.h"
#include "harness.h"
#include "store/sharing.h"
#include "ui/kit.h"

namespace quendal::test {
namespace {

namespace fs = std::filesystem;
const ColorRoles roles = testColors();
const std::string oneRecord =
    "\"N\",1,\"T\",7,\"A\",\"B\",\"C\",\"D\",\"E\",\"F\",\"\"\r\n\"X\",\"\",\"\",\"\",\"\",\"\","
    "0\r\n";

// Disk Directory from the main menu (row 4).
void toDisk(Harness& h, std::string_view keys) {
    // The given keys follow the menu choice in one stream, so their first key answers the drive
    // prompt. A second call on the same harness sets out from the main menu again.
    h.journey("<Down><Down><Enter>" + std::string(keys), ScreenId::mainMenu);
}

// The names in a directory, sorted, to see that nothing was touched.
std::vector<std::string> namesIn(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
    // Directory iteration has no fixed order, so two lists can be compared only once sorted.
    // Subdirectories appear by name but are not entered.
    std::sort(names.begin(), names.end());
    return names;
}

TEST(DiskDirectory, DrivePromptPicksOutItsKeys) {
    Harness h;
    h.app.config.defaultDrive = "B";
    toDisk(h, "");
    EXPECT_TRUE(h.shows(12, 10, "Press ", roles.normal));
    EXPECT_EQ(h.at(12, 10, 60), "Press A, B, C, D for drive or [SPACEBAR] for default drive B");
    // The text starts at column 10 and "Press " takes six columns, which puts A at 16; each
    // further letter comes three columns on, after a comma and a blank.
    for (int col : {16, 19, 22, 25}) EXPECT_TRUE(h.colorAt(12, col) == roles.accent) << col;
    EXPECT_TRUE(h.shows(12, 41, "SPACEBAR", roles.accent));
    EXPECT_TRUE(h.shows(12, 69, "B", roles.accent));
    EXPECT_TRUE(h.colorAt(12, 18) == roles.normal);
}

TEST(DiskDirectory, SpaceTakesTheDefaultAndLettersCountInEitherCase) {
    for (const char* key : {"<Space>", "b", "B"}) {
        Harness h;
        h.app.config.defaultDrive = "B";
        // Drive B needs an entry, because an empty drive gives the disk error instead of a
        // listing.
        h.putFile("X.MMM", oneRecord, "B");
        toDisk(h, key);
        EXPECT_TRUE(h.shows(1, 31, " Files in drive B:", roles.normal)) << key;
    }
    // Other keys, and a default that is no drive, only show the prompt again.
    Harness h;
    h.app.config.defaultDrive = "Z";
    toDisk(h, "<Space>x7<Enter><F1>");
    EXPECT_EQ(h.keys.beeps(), 0);
    EXPECT_EQ(h.at(12, 10, 5), "Press");
    Harness esc;
    toDisk(esc, "<Esc>");
    EXPECT_EQ(esc.at(2, 5, 23), " Add New Record        ");
}

TEST(DiskDirectory, ListsEveryEntryBetweenTwoRules) {
    Harness h;
    h.putFile("8801.MMM", oneRecord);
    h.putFile("8801.ppp", oneRecord);
    h.putFile("README", "x");
    h.putFile("QDLCOLOR.DAT", "x");
    h.putFile(".hidden", "x");
    h.putFile("LONGFILENAME.TXT", "x");
    // Drive C is the harness directory itself and drive A its subdirectory A, so drive A's
    // directory shows up as a <DIR> entry in the listing of C.
    fs::create_directory(h.dir.path() / "A");
    toDisk(h, "C");
    EXPECT_TRUE(h.shows(1, 31, " Files in drive C:", roles.normal));
    EXPECT_EQ(h.at(2, 1, 79), doubleRule);
    EXPECT_TRUE(h.colorAt(2, 1) == roles.frame);
    EXPECT_EQ(h.at(3, 1, 80), std::string(80, ' '));
    // An entry takes 18 columns: eight for the name, a dot, three for the ending and six for <DIR>
    // or blanks. Four entries make the 72 columns read here. Endings show in upper case, and
    // LONGFILENAME.TXT, which would sort between A and QDLCOLOR.DAT, is left out.
    EXPECT_EQ(h.at(4, 1, 72),
              "8801    .MMM      8801    .PPP      A       .   <DIR> QDLCOLOR.DAT      ");
    EXPECT_TRUE(h.colorAt(4, 1) == roles.accent);
    EXPECT_EQ(h.at(5, 1, 18), "README  .         ");
    EXPECT_NE(h.at(6, 1, 80).find("Bytes free"), std::string::npos);
    EXPECT_EQ(h.at(7, 1, 79), doubleRule);
    EXPECT_TRUE(h.colorAt(7, 1) == roles.frame);
    EXPECT_TRUE(h.shows(23, 18, "Remove any of these files from disk ? (Y/N)", roles.normal));
}

TEST(DiskDirectory, TheQuestionTakesYNOrEscAndPassesOverTheRest) {
    Harness h;
    h.putFile("8801.MMM", oneRecord);
    // Unlike the name entry, where F1 beeps, this question passes over other keys in silence and
    // stays on the screen.
    toDisk(h, "Cx<Enter><F1>");
    EXPECT_EQ(h.keys.beeps(), 0);
    EXPECT_EQ(h.at(23, 18, 8), "Remove a");
    for (const char* key : {"n", "N", "<Esc>"}) {
        Harness no;
        no.putFile("8801.MMM", oneRecord);
        toDisk(no, std::string("C") + key);
        EXPECT_EQ(no.at(2, 5, 23), " Add New Record        ") << key;
    }
    Harness yes;
    yes.putFile("8801.MMM", oneRecord);
    toDisk(yes, "Cy");
    // The row is 17 blanks, a prompt of 35 characters and 27 blanks, 79 in all. Typing therefore
    // starts at column 17 + 35 + 1 = 53, where the cursor must stand.
    EXPECT_EQ(yes.at(23, 1, 79),
              std::string(17, ' ') + "Enter file to remove from drive C: " + std::string(27, ' '));
    EXPECT_EQ(yes.scr().col(), 53);
}

TEST(DiskDirectory, RemovesTheNamedFileAndListsAgain) {
    Harness h;
    h.putFile("8801.MMM", oneRecord);
    h.putFile("8802.mmm", oneRecord);
    toDisk(h, "Cy8801.mmm<Enter>");
    EXPECT_FALSE(fs::exists(h.dir.path() / "8801.MMM"));
    // The second file has moved up to the first place and the next place is blank, so the listing
    // was read afresh from the disk.
    EXPECT_EQ(h.at(4, 1, 36), "8802    .MMM                        ");
    EXPECT_EQ(h.at(23, 18, 43), "Remove any of these files from disk ? (Y/N)");

    // The look-up ignores case, as loading does; a name that is not
    // protected, such as PROGRAM.EX, goes too.
    Harness again;
    again.putFile("8802.mmm", oneRecord);
    again.putFile("PROGRAM.EX", "x");
    again.putFile("KEEP.MMM", "x");
    // After a removal the new listing leads straight back to the question, so the second round
    // starts with y and no drive letter. KEEP.MMM stays so that the drive does not run empty,
    // which would end in the error box.
    toDisk(again, "Cy8802.MMM<Enter>yprogram.ex<Enter>");
    EXPECT_EQ(namesIn(again.dir.path()), std::vector<std::string>{"KEEP.MMM"});
}

TEST(DiskDirectory, RemovingIsOnTheTerminalBeforeTheFileGoes) {
    Harness h;
    h.putFile("8801.MMM", oneRecord);
    h.putFile("8802.MMM", oneRecord);
    std::vector<bool> fileThere;  // at each present of the notice
    // The hook sees the frames as they are presented and records whether the file still exists
    // whenever the notice is up. The single true expected below means that the notice was
    // presented exactly once, and before the removal.
    h.keys.onPresent = [&](const Screen& s) {
        if (s.text(23, 32, 20) == "Removing 8801.MMM...")
            fileThere.push_back(fs::exists(h.dir.path() / "8801.MMM"));
    };
    toDisk(h, "Cy8801.mmm<Enter>");
    EXPECT_EQ(fileThere, std::vector<bool>{true});
    EXPECT_FALSE(fs::exists(h.dir.path() / "8801.MMM"));
}

TEST(DiskDirectory, RefusedNamesBeepAndAskAgainTouchingNothing) {
    struct Case {
        const char* typed;
        const char* why;
    };
    // Most of these names would reach a real file if they were trimmed, expanded or followed as a
    // path: " 8801.MMM" without its blank is the file created below. They must be refused as
    // typed, not tidied up.
    const Case cases[] = {
        {"<Enter>", "empty"},
        {"*.MMM<Enter>", "wildcard"},
        {"8801.?MM<Enter>", "wildcard"},
        {"SUB/8801.MMM<Enter>", "path"},
        {"SUB\\8801.MMM<Enter>", "path"},
        {"..<Enter>", "parent"},
        {"C:8801.MMM<Enter>", "drive"},
        {"LONGNAMEX.MM<Enter>", "not 8.3"},
        {"A.B.C<Enter>", "not 8.3"},
        {".MMM<Enter>", "no name"},
        {" 8801.MMM<Enter>", "blank"},
        {"8801.MMM <Enter>", "blank"},
        {"8801.M M<Enter>", "blank"},
        {"QDLCOLOR.DAT<Enter>", "protected"},
        {"qdlcolor.dat<Enter>", "protected"},
        {"X.EXE<Enter>", "protected"},
        {"X.COM<Enter>", "protected"},
        {"X.BAS<Enter>", "protected"},
        {"X.DAT<Enter>", "protected"},
        {"<F1>", "F1"},
    };
    for (const Case& c : cases) {
        Harness h;
        h.putFile("8801.MMM", oneRecord);
        // The file is in lower case while the cases type its name both ways, so the protection
        // must hold whatever the case.
        h.putFile("qdlcolor.dat", "x");
        h.putFile("X.EXE", "x");
        h.putFile("X.COM", "x");
        h.putFile("X.BAS", "x");
        h.putFile("X.DAT", "x");
        h.putFile("8801.MMM", oneRecord, "SUB");
        const auto before = namesIn(h.dir.path());
        toDisk(h, std::string("Cy") + c.typed);
        EXPECT_EQ(h.keys.beeps(), 1) << c.typed << " (" << c.why << ")";
        EXPECT_EQ(namesIn(h.dir.path()), before) << c.typed;
        // The list of names does not look inside SUB, so the file that the path cases point at
        // needs a check of its own.
        EXPECT_TRUE(fs::exists(h.dir.path() / "SUB" / "8801.MMM")) << c.typed;
        // The entry again, on a blanked row.
        EXPECT_EQ(h.at(23, 1, 79), std::string(17, ' ') +
                                       "Enter file to remove from drive C: " + std::string(27, ' '))
            << c.typed;
    }
}

TEST(RemovalName, AcceptsOnePlainShortName) {
    EXPECT_EQ(checkRemovalName("8801.MMM"), RemovalName::ok);
    EXPECT_EQ(checkRemovalName("README"), RemovalName::ok);
    EXPECT_EQ(checkRemovalName("PROGRAM.EX"), RemovalName::ok);
    // An ending of four letters breaks the 8.3 form, so X.DATA is plainly refused even though it
    // begins like the protected DAT. A protected ending gets its own result, in any mix of case.
    EXPECT_EQ(checkRemovalName("X.DATA"), RemovalName::refused);
    EXPECT_EQ(checkRemovalName("x.Dat"), RemovalName::protectedEnding);
}

TEST(DiskDirectory, ANameNotThereOrNotAFileGivesTheRemovalError) {
    Harness h;
    h.putFile("8801.MMM", oneRecord);
    fs::create_directory(h.dir.path() / "SUB.MMM");
    // 9999.MMM is well formed and passes the name check, so the failure comes from the look-up.
    // That ends in an error box whose next key leads to the main menu, not in a new entry.
    toDisk(h, "Cy9999.MMM<Enter>");
    EXPECT_EQ(h.at(12, 20, 39), "File not found...Press any key for menu");
    EXPECT_EQ(h.scr().cell(11, 10).ch, 201);
    EXPECT_EQ(h.keys.beeps(), 1);
    Harness menu;
    menu.putFile("8801.MMM", oneRecord);
    toDisk(menu, "Cy9999.MMM<Enter>x");
    EXPECT_EQ(menu.at(2, 5, 23), " Add New Record        ");

    // A directory is not removed.
    Harness dir;
    dir.putFile("8801.MMM", oneRecord);
    fs::create_directory(dir.dir.path() / "SUB.MMM");
    // The look-up matches this directory without regard to case, yet the answer is the same as for
    // a name that is not there.
    toDisk(dir, "Cysub.mmm<Enter>");
    EXPECT_EQ(dir.at(12, 20, 14), "File not found");
    EXPECT_TRUE(fs::is_directory(dir.dir.path() / "SUB.MMM"));
}

TEST(DiskDirectory, ASymbolicLinkIsRemovedAsALink) {
    Harness h;
    h.putFile("8806.MMM", oneRecord);
    fs::create_symlink("8806.MMM", h.dir.path() / "LINK.MMM");
    fs::create_directory(h.dir.path() / "KEEP");
    h.putFile("X.MMM", oneRecord, "KEEP");
    // A link to a directory can be removed although a directory cannot, since the link itself is
    // what goes. KEEP and its contents must survive.
    fs::create_directory_symlink("KEEP", h.dir.path() / "DIRLINK");
    toDisk(h, "CyLINK.MMM<Enter>yDIRLINK<Enter>");
    // symlink_status looks at the link itself. A plain exists would follow it, and would also be
    // false for a link left behind with its target gone.
    EXPECT_FALSE(fs::exists(fs::symlink_status(h.dir.path() / "LINK.MMM")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(h.dir.path() / "DIRLINK")));
    EXPECT_EQ(h.fileAt("8806.MMM"), oneRecord);
    EXPECT_TRUE(fs::exists(h.dir.path() / "KEEP" / "X.MMM"));
}

TEST(DiskDirectory, RemovingTheLastEntryEndsInTheRemovalError) {
    Harness h;
    h.putFile("ONLY.MMM", oneRecord, "A");
    // The listing after the removal finds nothing and gives the file error. A drive that is empty
    // from the start gives the disk error instead, as the next test shows.
    toDisk(h, "AyONLY.MMM<Enter>");
    EXPECT_FALSE(fs::exists(h.dir.path() / "A" / "ONLY.MMM"));
    EXPECT_EQ(h.at(12, 20, 39), "File not found...Press any key for menu");
}

TEST(DiskDirectory, AnEmptyOrMissingDriveGivesTheDiskError) {
    for (const char* drive : {"A", "D"}) {  // A: empty, D: no directory
        Harness h;
        fs::create_directory(h.dir.path() / "A");
        toDisk(h, drive);
        EXPECT_EQ(h.at(12, 15, 51), "** ERROR ** Disk or other type..[ENTER] to continue") << drive;
        EXPECT_EQ(h.keys.beeps(), 1);
        // With an empty store the first menu follows, with records the main menu.
        Harness empty;
        toDisk(empty, std::string(drive) + "<Enter>");
        EXPECT_EQ(empty.at(4, 52, 22), " Load An Old File     ") << drive;
        Harness held;
        // One record makes the store non-empty, which changes where Enter leads after the error.
        // Its text is checked afterwards to see that the failed listing left the loaded data
        // alone.
        held.app.store.recordCount = 1;
        held.app.store.record(1).text[0] = "DATA";
        toDisk(held, std::string(drive) + "<Enter>");
        EXPECT_EQ(held.at(2, 5, 23), " Add New Record        ") << drive;
        EXPECT_EQ(held.app.store.record(1).text[0], "DATA");
    }
}

// A presenter that runs an action just before it hands out a given key.
struct HookedPresenter : HeadlessPresenter {
    // Counts down on delivered keys; a read that gives no key does not count. The action runs when
    // the count reaches 0, so a start value of 1 means the first key. Left at 0 it goes negative
    // and nothing runs. The action must be set before a positive count runs out.
    int keysLeft = 0;
    std::function<void()> action;
    std::optional<Key> readKey(int timeoutMs) override {
        auto key = HeadlessPresenter::readKey(timeoutMs);
        if (key && --keysLeft == 0) action();
        return key;
    }
};

TEST(DiskDirectory, AFileRemovedByAnotherProgramAfterTheListing) {
    HookedPresenter keys;
    Console con{keys};
    TempDir dir;
    App app{con, dir.path()};
    app.config.colors = roles;
    writeFile(dir.path() / "8801.MMM", oneRecord);
    writeFile(dir.path() / "8802.MMM", oneRecord);
    // The other program strikes between the listing and the Enter.
    keys.keysLeft = 11;
    keys.action = [&] { fs::remove(dir.path() / "8801.MMM"); };
    keys.type("Cy8801.MMM<Enter>");
    // The screen is run directly, without the main menu. InputClosed ends it once the typed keys
    // are used up, which leaves the last screen in place for the checks.
    try {
        runDiskDirectory(app);
    } catch (const InputClosed&) {
    }
    EXPECT_EQ(con.screen().text(12, 20, 39), "File not found...Press any key for menu");
    EXPECT_TRUE(fs::exists(dir.path() / "8802.MMM"));
}

TEST(DiskDirectory, FiveHundredFilesScrollAndShowInOneFrame) {
    Harness h;
    for (int i = 0; i < 500; ++i) h.putFile(std::to_string(1000 + i) + ".MMM", "x");
    // Taking the difference keeps frames presented before the run out of the count.
    const int before = h.keys.frames();
    h.run(runDiskDirectory, "C");
    // One frame for the drive prompt, one for the whole listing.
    EXPECT_EQ(h.keys.frames() - before, 2);
    // The 500 files fill 125 rows of four. After scrolling, the last rule is on row 25, the free
    // bytes on 24 and files 1496 to 1499 on 23, the row where the question is put. Row 22 is
    // therefore the last full row of names to check.
    EXPECT_EQ(h.at(25, 1, 79), doubleRule);
    EXPECT_NE(h.at(24, 1, 80).find("Bytes free"), std::string::npos);
    EXPECT_EQ(h.at(22, 1, 72),
              "1492    .MMM      1493    .MMM      1494    .MMM      1495    .MMM      ");
    EXPECT_EQ(h.at(23, 18, 43), "Remove any of these files from disk ? (Y/N)");
}

}  // namespace
}  // namespace quendal::test

namespace quendal::test {
namespace {

TEST(DriveRemoval, NeverTouchesAProtectedName) {
    TempDir dir;
    writeFile(dir.path() / "qdlcolor.dat", "keep");
    writeFile(dir.path() / "TOOL.Exe", "keep");
    const Drives drives(dir.path());
    // The removal is called directly here, without the name check of the screen, so this layer
    // must refuse by itself. A drive prefix, a trailing blank or another case must not get a
    // protected name through.
    for (const char* name : {"QDLCOLOR.DAT", "C:qdlcolor.dat ", "tool.exe"})
        EXPECT_EQ(drives.remove(name), FileError::invalidName) << name;
    EXPECT_EQ(readFile(dir.path() / "qdlcolor.dat"), "keep");
    EXPECT_EQ(readFile(dir.path() / "TOOL.Exe"), "keep");
}

// A file that another copy holds is removed only on a yes; no and Esc leave
// for the main menu as Esc at the name does. This copy's own hold of the file
// it has loaded asks nothing, and stays.
TEST(DiskDirectory, AFileAnotherCopyHoldsIsRemovedOnlyOnAYes) {
    const struct passwd* pw = getpwuid(geteuid());
    char host[256] = {};
    // The buffer starts as zeros and one byte is held back, so the host name stays terminated even
    // if it is cut short.
    gethostname(host, sizeof host - 1);
    const std::string question = std::string("8801.MMM is in use by ") + (pw ? pw->pw_name : "") +
                                 " on " + host + "; remove it anyway ? (Y/N)";
    const struct {
        const char* answer;
        bool removed;
        // Beeps from the second journey: one for the question itself and one for each key that is
        // no answer. For "x<F1>n" that is 1 + 2 = 3.
        int beeps;
    } cases[] = {{"y", true, 1}, {"N", false, 1}, {"<Esc>", false, 1}, {"x<F1>n", false, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        Harness h;
        h.putFile("8801.MMM", oneRecord);
        h.putFile("8802.MMM", oneRecord);
        // A hold object separate from the app's own plays the other copy. It lives until the end
        // of the loop body and so covers both journeys.
        FileHold other;
        ASSERT_TRUE(other.take(h.dir.path() / "8801.MMM", std::time(nullptr)));
        toDisk(h, "Cy8801.mmm<Enter>");
        // The question is centred, with columns counted from 1: one of 60 characters would start
        // at (80 - 60) / 2 + 1 = 11. Its real length depends on the user and host names.
        EXPECT_EQ(h.at(23, (80 - int(question.size())) / 2 + 1, int(question.size())), question);
        EXPECT_TRUE(fs::exists(h.dir.path() / "8801.MMM"));
        toDisk(h, std::string("Cy8801.mmm<Enter>") + c.answer);
        EXPECT_EQ(fs::exists(h.dir.path() / "8801.MMM"), !c.removed);
        // The first journey stopped at the open question and had already beeped once, hence the 1
        // added to the count of the second.
        EXPECT_EQ(h.keys.beeps(), 1 + c.beeps);
        if (c.removed)
            EXPECT_EQ(h.at(23, 18, 43), "Remove any of these files from disk ? (Y/N)");
        else
            EXPECT_EQ(h.at(8, 43, 13), "CURRENT FILE:");
    }

    Harness own;
    own.putFile("8801.MMM", oneRecord);
    // A second file keeps the listing from running empty after the removal; the error box would
    // beep and spoil the count below.
    own.putFile("8802.MMM", oneRecord);
    own.journey("L<Enter>C8801.MMM<Enter>");
    ASSERT_TRUE(own.app.hold.holds());
    // Counted after loading, so an unchanged number at the end shows that the removal brought up
    // no in-use question, which would have beeped.
    const int beeps = own.keys.beeps();
    toDisk(own, "Cy8801.mmm<Enter>");
    EXPECT_FALSE(fs::exists(own.dir.path() / "8801.MMM"));
    EXPECT_TRUE(own.app.hold.holds());
    EXPECT_EQ(own.keys.beeps(), beeps);
}

}  // namespace
}  // namespace quendal::test
