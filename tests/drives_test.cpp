#include "store/drives.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>

#include "harness.h"

namespace quendal {
namespace {

namespace fs = std::filesystem;
using test::readFile;
using test::TempDir;
using test::writeFile;

std::vector<std::string> namesIn(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    // The iteration order is unspecified, so the names are sorted. The sort goes by character
    // code, which puts upper case before lower: OUT.MMM comes before data.
    std::sort(names.begin(), names.end());
    return names;
}

// The drive and the name matter only for valid paths, so a refused one needs just its first two
// values.
struct PathCase {
    const char* path;
    bool valid;
    char drive = 'C';
    const char* name = "";
};

TEST(DosPath, SplitsAndRefusesNames) {
    // A path without a drive means C. Blanks around the path and after the colon are dropped, so "
    // b: x.y  " becomes drive B and X.Y, while a blank inside the name refuses it. A bare point at
    // the end goes too, as in "8806.". Letters beyond D are refused.
    const PathCase cases[] = {
        {"8806.MMM", true, 'C', "8806.MMM"},
        {"a:8806.mmm", true, 'A', "8806.MMM"},
        {"D:TEMPLATE.FFF", true, 'D', "TEMPLATE.FFF"},
        {"  b: x.y  ", true, 'B', "X.Y"},
        {"8806.", true, 'C', "8806"},
        {"NOEXT", true, 'C', "NOEXT"},
        {"12345678.123", true, 'C', "12345678.123"},
        {"", false},
        {"   ", false},
        {"A:", false},
        {"../X.MMM", false},
        {"SUB/X.MMM", false},
        {"SUB\\X.MMM", false},
        {"C:A:B", false},
        {"*.MMM", false},
        {"A?.MMM", false},
        {"123456789.MMM", false},
        {"A.MMMM", false},
        {"A.B.C", false},
        {".MMM", false},
        {".", false},
        {"A\tB.MMM", false},
        {"A\nB", false},
        {"E:X.MMM", false},
        {"88 06.MMM", false},
        {"8806.M M", false},
        {"8806 .MMM", false},
        {"A: 8806.MMM ", true, 'A', "8806.MMM"},
        {"1:X.MMM", false},
    };
    for (const auto& c : cases) {
        DosName dos;
        ASSERT_EQ(parseDosPath(c.path, dos), c.valid) << '"' << c.path << '"';
        // The outputs of a refused path are not looked at; the parser promises nothing about them
        // here.
        if (!c.valid) continue;
        EXPECT_EQ(dos.drive, c.drive) << c.path;
        EXPECT_EQ(dos.name, c.name) << c.path;
    }
}

// The order of the members matters: data is built from root and drives from data. The directory
// itself is made only in SetUp, after Drives has been constructed with its path.
class DrivesTest : public ::testing::Test {
protected:
    // The data directory sits inside the temporary one, so a name that got
    // out of it would show up next to it.
    TempDir root;
    fs::path data = root.path() / "data";
    Drives drives{data};
    void SetUp() override { fs::create_directory(data); }
};

TEST_F(DrivesTest, FindsNamesWithoutRegardToCase) {
    // The directory behind a drive is found without regard to case as well, so a lower-case a
    // serves as drive A.
    fs::create_directory(data / "a");
    writeFile(data / "8801.mmm", "lower");
    writeFile(data / "a" / "TEMPLATE.Mmm", "mixed");
    EXPECT_EQ(drives.read("8801.MMM").bytes, "lower");
    EXPECT_EQ(drives.read("A:template.mmm").bytes, "mixed");

    // Now two files differ only in case, and the upper-case one wins even though the name is asked
    // for in lower case. This needs a file system that tells the two apart.
    writeFile(data / "8801.MMM", "exact");
    EXPECT_EQ(drives.read("8801.mmm").bytes, "exact");

    const FileRead missing = drives.read("8802.MMM");
    EXPECT_EQ(missing.error, FileError::notFound);
    EXPECT_TRUE(missing.bytes.empty());
}

// Of several spellings of a name the first in byte order, whether the name
// has few letters (its spellings looked up one by one) or many (the
// directory read).
TEST_F(DrivesTest, FindsTheFirstSpellingInByteOrder) {
    const struct {
        std::vector<const char*> onDisk;
        const char* name;
        const char* found;  // none when null
    } cases[] = {
        {{"8801.mMm", "8801.mmm", "8801.Mmm"}, "8801.MMM", "8801.Mmm"},
        {{"8801.MMM", "8801.mmm"}, "8801.mmm", "8801.mmm"},
        {{"ab12.Cd"}, "AB12.CD", "ab12.Cd"},
        {{"b"}, "B", "b"},
        {{"template.MMM", "TEMPLATE.mmm"}, "Template.Mmm", "TEMPLATE.mmm"},
        {{"8801.MMX", "8802.MMM", "8801.MM"}, "8801.MMM", nullptr},
        {{"8801X.MMM"}, "8801x.mmm", "8801X.MMM"},
    };
    int n = 0;
    for (const auto& c : cases) {
        const fs::path dir = data / ("case" + std::to_string(++n));
        fs::create_directory(dir);
        for (const char* name : c.onDisk) writeFile(dir / name, name);
        EXPECT_EQ(findEntry(dir, c.name), c.found ? dir / c.found : fs::path{}) << c.name;
    }
}

// A Drives made on an existing directory reads C: through it, held open;
// what that finds nothing of is looked for by path, as before.
TEST_F(DrivesTest, ReadsTheDataDirectoryHeldOpenAndByPathWhereThatFindsNothing) {
    writeFile(data / "8801.MMM", "first");
    writeFile(data / "8802.mmm", "lower");
    const Drives held(data);
    fs::path where;
    // Into a room larger than the file, as a walk's last file hands it on.
    const FileRead read = held.read("8801.MMM", &where, {}, std::string(100000, 'Z'));
    EXPECT_EQ(read.bytes, "first");
    EXPECT_EQ(where, data / "8801.MMM");
    EXPECT_EQ(held.read("8802.MMM").bytes, "lower");  // another spelling
    // The data directory removed and made anew at its path: the new one's.
    fs::remove_all(data);
    fs::create_directory(data);
    writeFile(data / "8801.MMM", "anew");
    EXPECT_EQ(held.read("8801.MMM").bytes, "anew");
    fs::remove_all(data);
    EXPECT_EQ(held.read("8801.MMM").error, FileError::driveNotReady);
}

TEST_F(DrivesTest, SavesOverTheNameOnDiskAndNamesNewFilesInUpperCase) {
    writeFile(data / "8801.mmm", "old");
    ASSERT_EQ(drives.writeAtomic("8801.MMM", "new"), FileError::none);
    EXPECT_EQ(readFile(data / "8801.mmm"), "new");
    ASSERT_EQ(drives.writeAtomic("8802.mmm", "made"), FileError::none);
    EXPECT_EQ(readFile(data / "8802.MMM"), "made");
    // Two names and no third show that the first save did not put an 8801.MMM beside the
    // lower-case file.
    EXPECT_EQ(namesIn(data), (std::vector<std::string>{"8801.mmm", "8802.MMM"}));
}

TEST_F(DrivesTest, ASaveKeepsThePermissionsOfTheOldFile) {
    writeFile(data / "8801.MMM", "old");
    // Narrow permissions are set first, so that a replacement made with the usual defaults would
    // be noticed.
    fs::permissions(data / "8801.MMM", fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_EQ(drives.writeAtomic("8801.MMM", "new"), FileError::none);
    EXPECT_EQ(fs::status(data / "8801.MMM").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(DrivesTest, RefusedNamesTouchNothing) {
    // This file lies where ../OUT.MMM would lead from the data directory, so a path that got
    // through would have something to read, change or remove.
    writeFile(root.path() / "OUT.MMM", "outside");
    for (const char* path : {"../OUT.MMM", "..\\OUT.MMM", "C:../OUT.MMM", "", "A*.MMM",
                             "/tmp/X.MMM", "C:", "NAME\x01.MMM"}) {
        EXPECT_EQ(drives.writeAtomic(path, "x"), FileError::invalidName) << path;
        EXPECT_EQ(drives.read(path).error, FileError::invalidName) << path;
        EXPECT_EQ(drives.remove(path), FileError::invalidName) << path;
    }
    EXPECT_EQ(readFile(root.path() / "OUT.MMM"), "outside");
    EXPECT_TRUE(namesIn(data).empty());
    EXPECT_EQ(namesIn(root.path()), (std::vector<std::string>{"OUT.MMM", "data"}));
}

TEST_F(DrivesTest, AMissingDriveDirectoryIsNotReady) {
    EXPECT_EQ(drives.read("A:X.MMM").error, FileError::driveNotReady);
    EXPECT_EQ(drives.writeAtomic("B:X.MMM", "x"), FileError::driveNotReady);
    EXPECT_EQ(drives.remove("D:X.MMM"), FileError::driveNotReady);
    EXPECT_EQ(drives.list("A:", "*").error, FileError::driveNotReady);
    // parseDosPath refuses a name on drive E, but a drive letter that does not exist is reported
    // here as not ready and not as an invalid name; the same holds for F below.
    EXPECT_EQ(drives.list("E:", "*").error, FileError::driveNotReady);
    EXPECT_EQ(drives.read("F:X.MMM").error, FileError::driveNotReady);
    // A plain file called B is no drive either.
    writeFile(data / "B", "");
    EXPECT_EQ(drives.list("B:", "*").error, FileError::driveNotReady);
    // The failed calls must not have made a directory for any drive.
    EXPECT_TRUE(namesIn(data) == std::vector<std::string>{"B"});

    // The same Drives object accepts drive D as soon as its directory exists, so readiness is
    // judged at each call and not at construction.
    fs::create_directory(data / "D");
    ASSERT_EQ(drives.writeAtomic("d:x.mmm", "x"), FileError::none);
    EXPECT_EQ(readFile(data / "D" / "X.MMM"), "x");
}

TEST_F(DrivesTest, AFailedSaveLeavesTheOldFileAndNoTemporaryFile) {
    writeFile(data / "8801.MMM", "old contents");
    const std::string big(100000, 'x');

    // A file size limit makes a write fail part-way, as a full disk would.
    struct rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default SIGXFSZ ends the process when a write passes the size limit. With the signal
    // ignored, the write returns an error instead.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // Only the soft limit is lowered; the hard limit stays, so the old value can be set again
    // without privileges. The 100000 bytes run far past 4096.
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const FileError full = drives.writeAtomic("8801.MMM", big);
    const FileError fullNew = drives.writeAtomic("8802.MMM", big);
    // The limit and the handler are put back before anything is checked, so that later writes of
    // this process, test reports included, are not cut short. The two results wait in variables
    // until then.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(full, FileError::writeFailed);
    EXPECT_EQ(fullNew, FileError::writeFailed);
    EXPECT_EQ(readFile(data / "8801.MMM"), "old contents");
    // Neither an 8802.MMM nor a temporary file of either save may be left.
    EXPECT_EQ(namesIn(data), std::vector<std::string>{"8801.MMM"});
}

TEST_F(DrivesTest, AWriteProtectedDriveRefusesTheSave) {
    fs::create_directory(data / "A");
    writeFile(data / "A" / "8801.MMM", "old");
    fs::permissions(data / "A", fs::perms::owner_read | fs::perms::owner_exec |
                                    fs::perms::group_read | fs::perms::group_exec |
                                    fs::perms::others_read | fs::perms::others_exec);
    // Root passes over the permission bits of a directory, so the saves have to be tried as an
    // ordinary user.
    EXPECT_TRUE(test::asUnprivilegedUser([&] {
        return drives.writeAtomic("A:8801.MMM", "new") == FileError::writeFailed &&
               drives.writeAtomic("A:8802.MMM", "new") == FileError::writeFailed;
    }));
    EXPECT_EQ(readFile(data / "A" / "8801.MMM"), "old");
    EXPECT_EQ(namesIn(data / "A"), std::vector<std::string>{"8801.MMM"});
}

TEST_F(DrivesTest, AReadOnlyFileIsNotReplaced) {
    // As root too: the system would let root replace it, DOS would not.
    writeFile(data / "8801.MMM", "old");
    fs::permissions(data / "8801.MMM", fs::perms(0444));
    // Renaming over a file needs write permission for the directory only, not for the file, so the
    // refusal has to come from a look at the file's own mode.
    EXPECT_EQ(drives.writeAtomic("8801.MMM", "new"), FileError::writeFailed);
    EXPECT_EQ(readFile(data / "8801.MMM"), "old");
    EXPECT_EQ(namesIn(data), std::vector<std::string>{"8801.MMM"});

    // An ordinary user in a directory open to it, on a file of its own.
    fs::permissions(data, fs::perms(0777));
    EXPECT_TRUE(test::asUnprivilegedUser([&] {
        writeFile(data / "8802.MMM", "mine");
        fs::permissions(data / "8802.MMM", fs::perms(0444));
        const bool refused = drives.writeAtomic("8802.MMM", "new") == FileError::writeFailed;
        // With the write bit given back, the same save goes through, which shows that the mode
        // alone caused the refusal.
        fs::permissions(data / "8802.MMM", fs::perms(0644));
        return refused && readFile(data / "8802.MMM") == "mine" &&
               drives.writeAtomic("8802.MMM", "new") == FileError::none &&
               readFile(data / "8802.MMM") == "new";
    }));

    // A file that its owner may write is root's to save, whoever owns it.
    if (geteuid() == 0) {
        writeFile(data / "8803.MMM", "theirs");
        // The file goes to another user, but its mode still lets the owner write, and that bit is
        // what decides.
        ASSERT_EQ(chown((data / "8803.MMM").c_str(), 65534, 65534), 0);
        fs::permissions(data / "8803.MMM", fs::perms(0644));
        EXPECT_EQ(drives.writeAtomic("8803.MMM", "new"), FileError::none);
        EXPECT_EQ(readFile(data / "8803.MMM"), "new");
    }
}

TEST_F(DrivesTest, ASaveKeepsTheOwnerAndGroup) {
    if (geteuid() != 0) GTEST_SKIP() << "only root may give a file to another user";
    writeFile(data / "8801.MMM", "old");
    ASSERT_EQ(chown((data / "8801.MMM").c_str(), 65534, 65534), 0);
    // A usual umask of 022 would turn 0664 into 0644, so the group's write bit shows that the mode
    // is carried over exactly.
    fs::permissions(data / "8801.MMM", fs::perms(0664));
    ASSERT_EQ(drives.writeAtomic("8801.MMM", "new"), FileError::none);
    struct stat st {};
    ASSERT_EQ(stat((data / "8801.MMM").c_str(), &st), 0);
    // The save runs as root, so a new file would belong to root unless the old owner and group
    // were given to it.
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_gid, 65534u);
    EXPECT_EQ(st.st_mode & 07777, 0664u);
    EXPECT_EQ(readFile(data / "8801.MMM"), "new");
}

TEST_F(DrivesTest, ASaveGoesThroughALinkOntoItsTarget) {
    const fs::path archive = root.path() / "archive";
    fs::create_directory(archive);
    writeFile(archive / "real.mmm", "old");
    fs::permissions(archive / "real.mmm", fs::perms(0640));
    // A relative target counts from the directory of the link, so from data it leads to the
    // archive next to it.
    fs::create_symlink("../archive/real.mmm", data / "8801.MMM");
    ASSERT_EQ(drives.writeAtomic("8801.MMM", "new"), FileError::none);
    // Renaming onto the link's own name would put a plain file in its place and leave the archived
    // one old.
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(data / "8801.MMM")));
    EXPECT_EQ(fs::read_symlink(data / "8801.MMM"), "../archive/real.mmm");
    EXPECT_EQ(readFile(archive / "real.mmm"), "new");
    EXPECT_EQ(fs::status(archive / "real.mmm").permissions() & fs::perms::all, fs::perms(0640));
    // The target's directory must be free of temporary files too, not only the one that holds the
    // link.
    EXPECT_EQ(namesIn(archive), std::vector<std::string>{"real.mmm"});
    EXPECT_EQ(namesIn(data), std::vector<std::string>{"8801.MMM"});

    // A link onto a read-only file, and one that leads nowhere, are refused.
    fs::permissions(archive / "real.mmm", fs::perms(0444));
    EXPECT_EQ(drives.writeAtomic("8801.MMM", "newer"), FileError::writeFailed);
    EXPECT_EQ(readFile(archive / "real.mmm"), "new");
    fs::create_symlink("../archive/gone.mmm", data / "8802.MMM");
    // A link to itself never resolves to a file, and the save must end with an error and not
    // follow it round.
    fs::create_symlink("8803.MMM", data / "8803.MMM");
    EXPECT_EQ(drives.writeAtomic("8802.MMM", "x"), FileError::writeFailed);
    EXPECT_EQ(drives.writeAtomic("8803.MMM", "x"), FileError::writeFailed);
    // The save through the dangling link must not have created gone.mmm.
    EXPECT_EQ(namesIn(archive), std::vector<std::string>{"real.mmm"});
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(data / "8802.MMM")));
}

// Who owns a link and the directory it lies in, and whether a save may follow
// it, as the kernel would in a shared directory.
struct LinkOwners {
    uid_t link;
    uid_t directory;
    bool followed;
};
// Run as root: 65534 is "nobody", another user.
constexpr LinkOwners linkOwners[] = {
    {0, 0, true},          // one's own, in one's own directory
    {65534, 0, false},     // another user's, planted in one's directory
    {65534, 65534, true},  // the directory's owner's
    {0, 65534, true},      // one's own, in another user's directory
};

TEST_F(DrivesTest, ASaveFollowsOnlyALinkOfItsUserOrOfItsDirectorysOwner) {
    if (geteuid() != 0) GTEST_SKIP() << "only root may give a link to another user";
    const fs::path victim = root.path() / "victim.mmm";
    for (const auto& c : linkOwners) {
        SCOPED_TRACE(std::to_string(c.link) + " in " + std::to_string(c.directory));
        const fs::path dir =
            data / ("d" + std::to_string(c.link) + "-" + std::to_string(c.directory));
        fs::create_directory(dir);
        ASSERT_EQ(chown(dir.c_str(), c.directory, c.directory), 0);
        // The target is written again in each round, because a followed link has changed it in the
        // round before.
        writeFile(victim, "mine");
        fs::create_symlink(victim, dir / "8801.MMM");
        // lchown changes the link itself; chown would follow it and give the target away instead.
        ASSERT_EQ(lchown((dir / "8801.MMM").c_str(), c.link, c.link), 0);
        // The directories are named after their owners and not after drive letters, so the save is
        // called on a full path, without Drives.
        EXPECT_EQ(writeFileAtomic(dir / "8801.MMM", "new"),
                  c.followed ? FileError::none : FileError::writeFailed);
        EXPECT_EQ(readFile(victim), c.followed ? "new" : "mine");
        EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir / "8801.MMM")));
        EXPECT_EQ(namesIn(dir), std::vector<std::string>{"8801.MMM"});
    }
}

TEST_F(DrivesTest, EveryLinkOnTheWayOfASaveIsJudged) {
    if (geteuid() != 0) GTEST_SKIP() << "only root may give a link to another user";
    const fs::path shared = root.path() / "shared";
    const fs::path home = root.path() / "home";
    fs::create_directory(shared);
    fs::create_directory(home);
    writeFile(home / "8801.MMM", "mine");
    const auto plant = [](const fs::path& target, const fs::path& link) {
        fs::create_symlink(target, link);
        // The ASSERT leaves only this lambda when it fails, and the test goes on.
        ASSERT_EQ(lchown(link.c_str(), 65534, 65534), 0);
    };
    // One's own link onto another user's link in a directory of one's own.
    fs::create_symlink("../shared/PRICES.MMM", data / "8802.MMM");
    // The first step, 8802.MMM, is root's link in root's directory and passes. The second,
    // PRICES.MMM, belongs to another user in a directory of root's, so the whole save is refused;
    // a look at the first link alone would miss it.
    plant(home / "8801.MMM", shared / "PRICES.MMM");
    // A drive that another user's link makes of one's own directory.
    plant(home, data / "D");

    EXPECT_EQ(drives.writeAtomic("8802.MMM", "new"), FileError::writeFailed);
    // A link refused as a drive makes the drive not ready, whereas one refused as a file makes the
    // write fail. Saving, creating and removing agree on this.
    EXPECT_EQ(drives.writeAtomic("D:8801.MMM", "new"), FileError::driveNotReady);
    EXPECT_EQ(drives.writeNew("D:8809.MMM", "new"), FileError::driveNotReady);
    EXPECT_EQ(drives.remove("D:8801.MMM"), FileError::driveNotReady);
    EXPECT_EQ(readFile(home / "8801.MMM"), "mine");
    EXPECT_EQ(namesIn(home), std::vector<std::string>{"8801.MMM"});

    // One's own link as the drive is followed.
    fs::remove(data / "D");
    // The target is the same as before and only the owner of the link differs, so the save that
    // was refused above now succeeds.
    fs::create_symlink(home, data / "D");
    EXPECT_EQ(drives.writeAtomic("D:8801.MMM", "new"), FileError::none);
    EXPECT_EQ(readFile(home / "8801.MMM"), "new");
}

// Run as root: 65534 is "nobody", 65533 a third user who owns nothing else.
constexpr uid_t nobody = 65534;
constexpr uid_t third = 65533;

void ownAs(const fs::path& entry, uid_t owner) {
    ASSERT_EQ(lchown(entry.c_str(), owner, owner), 0) << entry;
}

TEST_F(DrivesTest, ALinkInADriveIsJudgedByTheDataDirectorysOwner) {
    if (geteuid() != 0) GTEST_SKIP() << "only root may give a link to another user";
    // A data directory open to all (1777) where D was made by whoever owns
    // it, holding a link to a file outside: the link is followed only when
    // it is this user's, root's or the data directory's owner's, whoever made
    // the drive.
    struct Case {
        uid_t dataDir;
        uid_t drive;
        uid_t link;
        bool followed;
    } cases[] = {
        {0, nobody, nobody, false},  // another user's drive and link
        {0, 0, nobody, false},       // planted in one's own drive
        {0, nobody, 0, true},        // one's own link in another user's drive
        {nobody, 0, nobody, true},   // the data directory's owner's
        {nobody, third, third, false},
    };
    const fs::path victim = root.path() / "victim.mmm";
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.link) + " in " + std::to_string(c.drive) + " in " +
                     std::to_string(c.dataDir));
        const fs::path dir = root.path() / ("data" + std::to_string(n++));
        fs::create_directories(dir / "D");
        fs::permissions(dir, fs::perms(01777));
        ownAs(dir, c.dataDir);
        ownAs(dir / "D", c.drive);
        writeFile(victim, "mine");
        fs::create_symlink(victim, dir / "D" / "8806.MMM");
        ownAs(dir / "D" / "8806.MMM", c.link);
        const Drives shared(dir);
        EXPECT_EQ(shared.writeAtomic("D:8806.MMM", "new"),
                  c.followed ? FileError::none : FileError::writeFailed);
        EXPECT_EQ(readFile(victim), c.followed ? "new" : "mine");
        EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir / "D" / "8806.MMM")));
        EXPECT_EQ(namesIn(dir / "D"), std::vector<std::string>{"8806.MMM"});
        // A drive that is itself a link, judged the same way.
        fs::create_directory(dir / "out");
        fs::create_symlink("out", dir / "B");
        ownAs(dir / "B", c.link);
        EXPECT_EQ(shared.writeNew("B:8807.MMM", "new"),
                  c.followed ? FileError::none : FileError::driveNotReady);
        EXPECT_EQ(namesIn(dir / "out"),
                  c.followed ? std::vector<std::string>{"8807.MMM"} : std::vector<std::string>{});
    }
    // Nothing beside the victim either, such as a temporary file.
    EXPECT_EQ(namesIn(root.path()), (std::vector<std::string>{"data", "data0", "data1", "data2",
                                                              "data3", "data4", "victim.mmm"}));
}

TEST_F(DrivesTest, ALinkThatLeadsThroughAnotherUsersLinkIsRefused) {
    if (geteuid() != 0) GTEST_SKIP() << "only root may give a link to another user";
    // mallory's directory holds her link m to one's own home; one's own links
    // lead through it, straight, by a hop, relative or as a drive.
    const fs::path home = root.path() / "home";
    const fs::path mallory = root.path() / "mallory";
    fs::create_directory(home);
    fs::create_directory(mallory);
    ownAs(mallory, nobody);
    writeFile(home / "8801.MMM", "mine");
    fs::create_symlink(home, mallory / "m");
    ownAs(mallory / "m", nobody);
    fs::create_symlink(mallory / "m", root.path() / "hop");
    fs::create_symlink(mallory / "m" / "8801.MMM", data / "X.MMM");
    fs::create_symlink(root.path() / "hop" / "8801.MMM", data / "Y.MMM");
    fs::create_symlink("../mallory/m/8801.MMM", data / "Z.MMM");
    fs::create_symlink("../mallory/m", data / "D");

    for (const char* name : {"X.MMM", "Y.MMM", "Z.MMM"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(drives.writeAtomic(name, "new"), FileError::writeFailed);
        EXPECT_EQ(followPermittedLinks(data / name, data), fs::path{});
        // A load follows a link wherever it leads, as before: it changes nothing.
        EXPECT_EQ(drives.read(name).bytes, "mine");
    }
    EXPECT_EQ(drives.writeAtomic("D:8801.MMM", "new"), FileError::driveNotReady);
    EXPECT_EQ(drives.writeNew("D:8802.MMM", "new"), FileError::driveNotReady);
    EXPECT_EQ(drives.read("D:8801.MMM").error, FileError::driveNotReady);
    EXPECT_EQ(drives.remove("D:8801.MMM"), FileError::driveNotReady);
    EXPECT_EQ(drives.list("D:", "*").error, FileError::driveNotReady);
    EXPECT_EQ(readFile(home / "8801.MMM"), "mine");
    EXPECT_EQ(namesIn(home), std::vector<std::string>{"8801.MMM"});

    // The same way through a link of root's is followed.
    ownAs(mallory / "m", 0);
    for (const char* name : {"X.MMM", "Y.MMM", "Z.MMM"}) {
        SCOPED_TRACE(name);
        writeFile(home / "8801.MMM", "mine");
        EXPECT_EQ(drives.writeAtomic(name, name), FileError::none);
        EXPECT_EQ(readFile(home / "8801.MMM"), name);
    }
    EXPECT_EQ(drives.writeNew("D:8802.MMM", "new"), FileError::none);
    EXPECT_EQ(namesIn(home), (std::vector<std::string>{"8801.MMM", "8802.MMM"}));
}

TEST_F(DrivesTest, LinksAreFollowedAsFarAsTheKernelFollowsThem) {
    // A chain of one's own links, each onto the next: 40 are followed, as the
    // kernel follows them, and one more is refused.
    writeFile(data / "END.MMM", "end");
    for (const int links : {40, 41}) {
        SCOPED_TRACE(links);
        const fs::path chain = root.path() / ("chain" + std::to_string(links));
        fs::create_directory(chain);
        for (int i = 0; i < links; ++i)
            fs::create_symlink(i + 1 < links ? "L" + std::to_string(i + 1) : "../data/END.MMM",
                               chain / ("L" + std::to_string(i)));
        EXPECT_EQ(followPermittedLinks(chain / "L0", chain),
                  links <= 40 ? chain / "../data/END.MMM" : fs::path{});
        EXPECT_EQ(writeFileAtomic(chain / "L0", "new"),
                  links <= 40 ? FileError::none : FileError::writeFailed);
    }
    EXPECT_EQ(readFile(data / "END.MMM"), "new");
}

pid_t aFinishedProcess() {
    const pid_t child = fork();
    // _exit skips the exit handlers and stdio buffers inherited from the test program, which would
    // otherwise run or be written twice.
    if (child == 0) _exit(0);
    // The wait does more than pause: until it is collected, a finished child still holds its
    // process number and would look alive.
    waitpid(child, nullptr, 0);
    return child;
}

using test::thisHost;

TEST_F(DrivesTest, TheNextSaveRemovesTemporaryFilesAKilledSaveLeft) {
    const std::string dead = std::to_string(aFinishedProcess());
    const std::string alive = std::to_string(getppid());
    const std::string here = thisHost();
    const std::string elsewhere = here == "desk-2" ? "desk-3" : "desk-2";
    struct Temp {
        std::string name;
        bool old;  // written two hours ago, past any save still going on
        bool removed;
    };
    const Temp temps[] = {
        {".8801.MMM." + here + "." + dead + ".0.tmp", false, true},
        {".8801.MMM." + here + "." + std::to_string(getpid()) + ".7.tmp", false, true},
        {".8801.MMM." + here + "." + alive + ".1.tmp", true, true},
        {".8801.MMM." + here + "." + alive + ".0.tmp", false, false},  // a save going on
        // Another machine's processes cannot be seen from here.
        {".8801.MMM." + elsewhere + "." + dead + ".0.tmp", false, false},
        {".8801.MMM." + elsewhere + "." + dead + ".1.tmp", true, true},
        // An earlier version's form, which could be another machine's.
        {".8801.MMM." + dead + ".0.tmp", false, false},
        {".8801.MMM." + dead + ".1.tmp", true, true},
        // Not temporary files of 8801.MMM: another file's (8801.MMM.A's, of
        // host B, the last), a name without the point in front, and others.
        {".8802.MMM." + here + "." + dead + ".0.tmp", true, false},
        {".8801.MMM.A.B." + dead + ".0.tmp", true, false},
        {"8801.MMM." + here + "." + dead + ".0.tmp", true, false},
        {".8801.MMM." + here + ".x.0.tmp", true, false},
        {".8801.MMM." + here + "." + dead + ".tmp", true, false},
        {".8801.MMM.." + dead + ".0.tmp", true, false},
        {".8801.MMM.notes", true, false},
        // The form qdl's outputs once had, which names no process: by age.
        {".8801.MMM.qdl-Ab12Cd", true, true},
        {".8801.MMM.qdl-Xy34Zw", false, false},
        {".8801.MMM.qdl-Ab12C", true, false},
    };
    writeFile(data / "8801.MMM", "old");
    std::vector<std::string> expected = {"8801.MMM"};
    for (const auto& t : temps) {
        writeFile(data / t.name, "half");
        if (t.old)
            fs::last_write_time(data / t.name,
                                fs::file_time_type::clock::now() - std::chrono::hours(2));
        if (!t.removed) expected.push_back(t.name);
    }

    ASSERT_EQ(drives.writeAtomic("8801.MMM", "new"), FileError::none);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(namesIn(data), expected);
}

// A directory once saved into is not listed again at every save: what a
// killed save leaves afterwards, what was young at the first save and has
// grown old since, and what is left while a forked child saves there too,
// all go at the next save of their file.
TEST_F(DrivesTest, LaterSavesRemoveWhatAKilledSaveLeftAfterTheFirst) {
    const std::string dead = std::to_string(aFinishedProcess());
    const std::string here = thisHost();
    const std::string elsewhere = here == "desk-2" ? "desk-3" : "desk-2";
    const auto ageTwoHours = [&](const std::string& name) {
        fs::last_write_time(data / name, fs::file_time_type::clock::now() - std::chrono::hours(2));
    };
    const std::string young = ".8801.MMM." + elsewhere + "." + dead + ".0.tmp";
    writeFile(data / "8801.MMM", "old");
    writeFile(data / young, "half");
    ASSERT_EQ(drives.writeAtomic("8801.MMM", "one"), FileError::none);
    ASSERT_TRUE(fs::exists(data / young));  // another machine's, and young

    struct Temp {
        std::string name;
        bool old;
        bool removed;
    };
    const Temp later[] = {
        {".8801.MMM." + here + "." + dead + ".3.tmp", false, true},
        {".8801.MMM." + elsewhere + "." + dead + ".4.tmp", true, true},
        {".8801.MMM." + elsewhere + "." + dead + ".5.tmp", false, false},
        {".8801.MMM." + dead + ".6.tmp", true, true},
        {".8801.MMM.qdl-Ab12Cd", true, true},
        {".8802.MMM." + here + "." + dead + ".0.tmp", false, false},  // another file's
    };
    std::vector<std::string> expected = {"8801.MMM", "8802.MMM", "8803.MMM"};
    writeFile(data / "8802.MMM", "x");
    for (const auto& t : later) {
        writeFile(data / t.name, "half");
        if (t.old) ageTwoHours(t.name);
        if (!t.removed) expected.push_back(t.name);
    }
    ageTwoHours(young);  // grown old, with no new name in the directory
    // A child saving there meanwhile must not take the parent's news of them.
    const pid_t child = fork();
    if (child == 0) _exit(drives.writeAtomic("8803.MMM", "y") == FileError::none ? 0 : 1);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    ASSERT_EQ(drives.writeAtomic("8801.MMM", "two"), FileError::none);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(namesIn(data), expected);
    // The other file's goes at that file's own save.
    ASSERT_EQ(drives.writeAtomic("8802.MMM", "z"), FileError::none);
    EXPECT_FALSE(fs::exists(data / later[5].name));
}

// Runs fn in a child process that has a machine name of its own; false when
// the system does not let it have one.
bool onMachineNamed(const std::string& name, const std::function<bool()>& fn) {
    const pid_t child = fork();
    if (child == 0) {
        // The child gets a host name space of its own, so the new name does not reach the rest of
        // the system. Exit code 2 is kept for a refusal of this step.
        if (unshare(CLONE_NEWUTS) != 0 || sethostname(name.data(), name.size()) != 0) _exit(2);
        // A failed EXPECT inside fn would be counted only in the child, so the outcome has to
        // travel back as an exit code.
        _exit(fn() ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 2) return false;
    // A child that returned 1 or was killed by a signal fails the test here. The function still
    // returns true, as the machine name itself was granted.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "on " << name;
    return true;
}

// The names of the files a save made in data, as they were created.
std::vector<std::string> namesCreatedBy(const fs::path& data, const std::function<void()>& save) {
    // Without IN_NONBLOCK the last read would wait for more events; with it, read fails once the
    // queue is empty and the loop ends.
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    // The watch has to stand before the save. The kernel queues the events, so they can be read
    // after it.
    inotify_add_watch(watch, data.c_str(), IN_CREATE);
    save();
    std::vector<std::string> names;
    // The events are read in place through a pointer, so the buffer needs their alignment.
    alignas(inotify_event) char buf[8192];
    for (ssize_t n; (n = read(watch, buf, sizeof buf)) > 0;)
        for (char* p = buf; p < buf + n;) {
            const auto* e = reinterpret_cast<const inotify_event*>(p);
            if (e->len) names.emplace_back(e->name);
            // Events vary in length: the fixed part is followed by len bytes, which hold the name
            // and its padding.
            p += sizeof(inotify_event) + e->len;
        }
    close(watch);
    return names;
}

TEST_F(DrivesTest, ATemporaryFileNamesItsMachineWithoutPoints) {
    // A machine name with points (a domain) comes out without them, so that a
    // temporary file's name splits back at the right places.
    const std::string dead = std::to_string(aFinishedProcess());
    const std::string ours = ".8801.MMM.desk_one_lan." + dead + ".0.tmp";
    // This differs from the other name only in its hyphens. It would be removed as well if points
    // were turned into hyphens, or if the machine's part were not compared.
    const std::string another = ".8801.MMM.desk-one-lan." + dead + ".0.tmp";
    writeFile(data / "8801.MMM", "old");
    writeFile(data / ours, "half");
    writeFile(data / another, "half");
    const bool named = onMachineNamed("desk.one.lan", [&] {
        // It starts out as a failure, so a save that never ran cannot pass for a good one.
        FileError saved = FileError::writeFailed;
        const auto created =
            namesCreatedBy(data, [&] { saved = drives.writeAtomic("8801.MMM", "new"); });
        // This runs in the child, so getpid gives the number that the child's own save puts into
        // the name.
        const std::string form = ".8801.MMM.desk_one_lan." + std::to_string(getpid()) + ".";
        // Just one creation is expected, that of the temporary file: a rename onto 8801.MMM is
        // reported as a move, not as a creation.
        const bool namedSo =
            created.size() == 1 && created[0].starts_with(form) && created[0].ends_with(".tmp");
        if (!namedSo)
            for (const auto& name : created) std::fprintf(stderr, "created %s\n", name.c_str());
        return saved == FileError::none && namedSo && !fs::exists(data / ours) &&
               fs::exists(data / another);
    });
    if (!named) GTEST_SKIP() << "a process may not have a machine name of its own here";
    EXPECT_EQ(readFile(data / "8801.MMM"), "new");
}

TEST_F(DrivesTest, AnAtomicFileWrittenInPiecesAppearsOnlyAtItsCommit) {
    writeFile(data / "OUT.CSV", "old");
    ASSERT_EQ(chmod((data / "OUT.CSV").c_str(), 0640), 0);
    {
        AtomicFile file;
        ASSERT_EQ(file.open(data / "OUT.CSV"), FileError::none);
        EXPECT_TRUE(file.write("one,"));
        EXPECT_TRUE(file.write("two\n"));
        EXPECT_EQ(readFile(data / "OUT.CSV"), "old");
        EXPECT_EQ(readFile(file.temporaryPath()), "one,two\n");
        EXPECT_EQ(file.commit(), FileError::none);
    }
    EXPECT_EQ(readFile(data / "OUT.CSV"), "one,two\n");
    struct stat st {};
    ASSERT_EQ(stat((data / "OUT.CSV").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    {
        AtomicFile dropped;
        ASSERT_EQ(dropped.open(data / "OUT.CSV"), FileError::none);
        dropped.write("half");
    }  // never committed
    {
        AtomicFile noReplace;
        EXPECT_EQ(noReplace.open(data / "OUT.CSV", IfExists::keep), FileError::exists);
        AtomicFile late;
        ASSERT_EQ(late.open(data / "NEW.CSV", IfExists::keep), FileError::none);
        writeFile(data / "NEW.CSV", "theirs");  // another writer's, meanwhile
        late.write("mine");
        EXPECT_EQ(late.commit(), FileError::exists);
    }
    EXPECT_EQ(readFile(data / "OUT.CSV"), "one,two\n");
    EXPECT_EQ(readFile(data / "NEW.CSV"), "theirs");
    EXPECT_EQ(namesIn(data), (std::vector<std::string>{"NEW.CSV", "OUT.CSV"}));
}

TEST_F(DrivesTest, AWriteThatFailsFailsTheCommitWithItsReasonWhateverCameBetween) {
    // A file size limit makes the second write fail (EFBIG); a read between
    // forgets the thread's reason, which commit gives again.
    writeFile(data / "8801.MMM", "old");
    const pid_t child = fork();
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{8, 8};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(3);
        AtomicFile file;
        if (file.open(data / "OUT.CSV") != FileError::none || !file.write("12345")) _exit(4);
        if (file.write("6789abcdef")) _exit(5);
        (void)readRegularFile(data / "8801.MMM");
        const bool refused = file.commit() == FileError::writeFailed;
        _exit(refused && lastFailureReason() == std::strerror(EFBIG) ? 0 : 6);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(namesIn(data), std::vector<std::string>{"8801.MMM"});
}

TEST_F(DrivesTest, ATemporaryFileOfALongNameStaysWithinANamesLength) {
    const std::string name(240, 'L');
    ASSERT_EQ(writeFileAtomic(data / name, "new"), FileError::none);
    EXPECT_EQ(readFile(data / name), "new");
    // A killed writer's, of the name as cut, goes at the next write.
    const std::string dead = std::to_string(aFinishedProcess());
    const std::string left =
        "." + name.substr(0, 255 - 64 - 27) + "." + thisHost() + "." + dead + ".0.tmp";
    writeFile(data / left, "half");
    ASSERT_EQ(writeFileAtomic(data / name, "newer"), FileError::none);
    EXPECT_EQ(namesIn(data), std::vector<std::string>{name});
}

TEST_F(DrivesTest, ListsShortNamesSortedAndInUpperCase) {
    for (const char* name : {"8802.MMM", "8801.mmm", "LONGNAME1.MMM", "A.B.MMM", "x.PPP",
                             ".hidden.MMM", ".MMM", "NOEXT", "QDLCOLOR.DAT", "TOOLONG.MMMM"})
        writeFile(data / name, "x");
    fs::create_directory(data / "sub.mmm");
    fs::create_directory(data / "A");
    writeFile(data / ".8803.MMM.123.tmp", "temporary");
    ::mkfifo((data / "PIPE.MMM").c_str(), 0600);

    const DirListing mmm = drives.list("C:", "MMM");
    ASSERT_EQ(mmm.error, FileError::none);
    // The two files and the directory SUB.MMM match. The pipe has a fitting name but is neither
    // file nor directory, and the hidden, overlong and many-pointed names are left out.
    ASSERT_EQ(mmm.entries.size(), 3u);
    EXPECT_EQ(mmm.entries[0].name, "8801");
    EXPECT_EQ(mmm.entries[0].extension, "MMM");
    EXPECT_EQ(mmm.entries[1].name, "8802");
    EXPECT_EQ(mmm.entries[2].name, "SUB");
    EXPECT_TRUE(mmm.entries[2].isDirectory);
    EXPECT_FALSE(mmm.entries[0].isDirectory);
    EXPECT_GT(mmm.freeBytes, 0u);

    std::vector<std::string> all;
    // The drive is accepted in lower case and without its colon.
    for (const auto& e : drives.list("c", "*").entries)
        all.push_back(e.name + "." + e.extension + (e.isDirectory ? "/" : ""));
    EXPECT_EQ(all, (std::vector<std::string>{"8801.MMM", "8802.MMM", "A./", "NOEXT.",
                                             "QDLCOLOR.DAT", "SUB.MMM/", "X.PPP"}));

    // The extension is a wildcard pattern, as in "*.M?M" or "*.M*".
    struct Wild {
        const char* pattern;
        std::size_t count;
    } wild[] = {{"M?M", 3}, {"M*", 3}, {"?", 2}, {"", 2}, {"MM", 0}, {"DA?", 1}, {"??", 2}};
    for (const auto& w : wild)
        EXPECT_EQ(drives.list("C:", w.pattern).entries.size(), w.count) << w.pattern;

    // No match on a drive that is there is an empty list and not an error.
    const DirListing none = drives.list("C:", "FFF");
    EXPECT_EQ(none.error, FileError::none);
    EXPECT_TRUE(none.entries.empty());
}

TEST_F(DrivesTest, ListsWhatALinkNamesAndLeavesOutALinkToNothing) {
    writeFile(data / "REAL.MMM", "x");
    fs::create_directory(data / "KEEP");
    ::mkfifo((data / "PIPE").c_str(), 0600);
    fs::create_symlink("REAL.MMM", data / "FILE.MMM");
    fs::create_symlink("KEEP", data / "DIRLINK.MMM");
    fs::create_symlink("GONE.MMM", data / "DANGLE.MMM");
    fs::create_symlink("PIPE", data / "FIFO.MMM");
    fs::create_symlink("LOOP.MMM", data / "LOOP.MMM");

    std::vector<std::string> listed;
    for (const auto& e : drives.list("C:", "MMM").entries)
        listed.push_back(e.name + (e.isDirectory ? "/" : ""));
    EXPECT_EQ(listed, (std::vector<std::string>{"DIRLINK/", "FILE", "REAL"}));
    // Each lookup finds the link itself, as the listing names it.
    EXPECT_EQ(findEntry(data, "dirlink.mmm"), data / "DIRLINK.MMM");
    EXPECT_EQ(findEntry(data, "dangle.mmm"), data / "DANGLE.MMM");
    EXPECT_TRUE(findEntry(data, "none.mmm").empty());
    EXPECT_EQ(drives.list("B:", "*").error, FileError::driveNotReady);
}

TEST_F(DrivesTest, RemovesOneNamedFile) {
    writeFile(data / "8801.mmm", "x");
    fs::create_directory(data / "SUB.MMM");
    EXPECT_EQ(drives.remove("8801.MMM"), FileError::none);
    EXPECT_FALSE(fs::exists(data / "8801.mmm"));
    // The second removal finds nothing, so a repeated call reports the missing file and does not
    // pretend success.
    EXPECT_EQ(drives.remove("8801.MMM"), FileError::notFound);
    EXPECT_EQ(drives.remove("SUB.MMM"), FileError::notFound);
    EXPECT_TRUE(fs::is_directory(data / "SUB.MMM"));
}

TEST_F(DrivesTest, ReadsNeitherDirectoriesNorPipes) {
    fs::create_directory(data / "SUB.MMM");
    // Opening a pipe for reading normally blocks until a writer comes, so a read that took it for
    // a file could hang the test.
    ASSERT_EQ(::mkfifo((data / "PIPE.MMM").c_str(), 0600), 0);
    EXPECT_EQ(drives.read("SUB.MMM").error, FileError::notFound);
    EXPECT_EQ(drives.read("PIPE.MMM").error, FileError::notFound);
    // Reading a directory counts as not found, while saving onto one is a failed write.
    EXPECT_EQ(drives.writeAtomic("SUB.MMM", "x"), FileError::writeFailed);
    EXPECT_TRUE(fs::is_directory(data / "SUB.MMM"));
}

}  // namespace
}  // namespace quendal
