// Several copies in one data directory: the save check, the in-use notice,
// the settings file, and the locks beneath them when holders die, wait or
// cannot lock at all.
#include "store/sharing.h"

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <memory>
#include <thread>

#include "harness.h"
#include "other_locks.h"
#include "store/config_file.h"
#include "store/data_file.h"
#include "ui/console/presenter.h"

namespace quendal::test {
namespace {

namespace fs = std::filesystem;

const fs::path samples = QUENDAL_SAMPLES_DIR;
const ColorRoles roles = testColors();
// Ends at whatever the load shows next. When another copy holds the file that is the in-use
// notice, so the tests append the answer: y loads it all the same, n or Esc leaves it.
const std::string load8806 = "L<Enter>C8806.MMM<Enter>";
// From the main menu: the title line answered with a new title.
std::string retitle(const std::string& title) {
    // The new title stays in the copy's memory until save keys follow, which lets a test give two
    // copies different unsaved titles and then choose the order of their saves.
    return "888<Enter>n" + title + "<Enter>y";
}
// If the file has changed on disk, these keys stop at the warning box, and the next key of the
// journey answers that box. Callers append o, n or Esc for this reason.
const std::string saveKeepingName = "<F5>yc";

// Reads the bytes back with the program's own parser. Bytes that do not parse give a text that
// none of the expected titles equals, so a damaged file fails the comparison instead of passing as
// an old title.
std::string titleOf(const std::string& bytes) {
    auto store = std::make_unique<RecordStore>();
    if (parseDataFile(bytes, *store) != LoadError::none) return "<garbled>";
    return store->dataTitle;
}

// Looks the name up by the effective user, so the answer follows the user a test acts as and not
// the environment. A user without a password entry gives an empty name.
std::string loginName() {
    const struct passwd* pw = getpwuid(geteuid());
    return pw ? pw->pw_name : "";
}

std::string hostName() {
    // gethostname need not end a cut-off name with a zero byte. Zeroing the buffer and offering
    // one byte less than its size keeps the text terminated in that case too.
    char host[256] = {};
    gethostname(host, sizeof host - 1);
    return host;
}

// Two copies of the program in one process, sharing A's directory. A loads the file first and so
// is its holder in each test. B is built from A, so A must be declared before it, and B is
// destroyed first. As both live in one process, the locks must belong to the open file and not to
// the process for B to notice A at all.
struct TwoDesks : ::testing::Test {
    Harness a;
    Desk b{a};
    void SetUp() override {
        fs::copy_file(samples / "8806.MMM", a.dir.path() / "8806.MMM");
        a.journey(load8806);
        ASSERT_EQ(a.app.store.currentFileName, "8806.MMM");
    }
    // B loads the file A holds, answering the notice with Y.
    void bLoadsToo() {
        // The y belongs to the in-use notice. Without it the journey would end at the question
        // with nothing loaded, and the check below would stop the caller's setup from being what
        // it seems.
        b.journey(load8806 + "y", ScreenId::logoAndFirstMenu);
        ASSERT_EQ(b.app.store.currentFileName, "8806.MMM");
    }
    std::string onDisk() { return a.fileAt("8806.MMM"); }
};

// A file's name upper-cased in its directory's normal form.
TEST(SaveCheck, NamesAFileByItsDirectorysNormalFormAndItsNameUpperCased) {
    // Only the last part of the path is upper-cased, so a directory keeps its letters:
    // "rel/dir/x.mmm" gives "rel/dir/X.MMM", and the same name under /data and /other stays two
    // files. Parts that climb are resolved first: "/data/../../8801.mmm" stops at the root, while
    // a relative "../../x" keeps its climb. A path without a file name has nothing to upper-case,
    // as "a/." giving "a/" shows.
    const struct {
        const char* path;
        const char* identity;
    } cases[] = {
        {"/data/8801.mmm", "/data/8801.MMM"},
        {"/other/8801.mmm", "/other/8801.MMM"},
        {"/data/./8802.mmm", "/data/8802.MMM"},
        {"/data/A/../8803.Mmm", "/data/8803.MMM"},
        {"/data/8801.mmm", "/data/8801.MMM"},
        {"rel/dir/x.mmm", "rel/dir/X.MMM"},
        {"./x.mmm", "X.MMM"},
        {"x.mmm", "X.MMM"},
        {"//host/x", "/host/X"},
        {"/x.mmm", "/X.MMM"},
        {"a//b//c.mmm", "a/b/C.MMM"},
        {"/data/../../8801.mmm", "/8801.MMM"},
        {"../../x", "../../X"},
        {"a/..", "."},
        {"a/.", "a/"},
        {"/data/", "/data/"},
        {"/", "/"},
        {"", "."},
    };
    for (const auto& c : cases) EXPECT_EQ(diskIdentity(c.path), c.identity) << c.path;
}

// A save is refused when two things meet: the baseline names this very file, and the bytes on disk
// differ from the baseline's. Either one alone lets it through, so a file never read is replaced
// even when it holds another's bytes, and a removed file is simply written again.
TEST(SaveCheck, ReplacesOnlyWhatThisCopyHasSeen) {
    struct Case {
        const char* what;
        const char* baselineName;  // the file the copy last read or wrote
        const char* onDiskNow;     // nullptr: removed meanwhile
        IfChanged ifChanged;
        FileError expected;
    } cases[] = {
        {"unchanged since read", "8801.MMM", "as read", IfChanged::keep, FileError::none},
        {"changed by another copy", "8801.MMM", "another's", IfChanged::keep,
         FileError::changedOnDisk},
        {"changed, and the user chose to overwrite", "8801.MMM", "another's", IfChanged::overwrite,
         FileError::none},
        {"removed meanwhile: written again", "8801.MMM", nullptr, IfChanged::keep, FileError::none},
        {"a name this copy never read", "8802.MMM", "another's", IfChanged::keep, FileError::none},
        {"the same name in another case", "8801.mmm", "another's", IfChanged::keep,
         FileError::changedOnDisk},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const fs::path file = dir.path() / "8801.MMM";
        DiskBaseline baseline;
        // The baseline takes its bytes from the argument and not from the disk; the file does not
        // exist yet at this point. Each row can therefore put anything on disk afterwards and have
        // it count as a change made behind this copy's back.
        noteOnDisk(baseline, dir.path() / c.baselineName, "as read");
        if (c.onDiskNow) writeFile(file, c.onDiskNow);
        EXPECT_EQ(replaceChecked(file, "mine", baseline, c.ifChanged), c.expected) << c.what;
        const bool written = c.expected == FileError::none;
        // The row with a null text expects a successful save, so the null is never turned into a
        // string here. A new row that removes the file and expects a refusal would break that.
        EXPECT_EQ(readFile(file), written ? "mine" : c.onDiskNow) << c.what;
        // What was written is what the next save is checked against.
        EXPECT_EQ(baseline.bytes, written ? "mine" : "as read") << c.what;
    }
}

// B's baseline is the file as B loaded it, so A's save makes it stale without B being told. The
// test then goes through the answers that keep A's version: Esc, after which B still has its own
// title in memory, and N, which writes that title to another file.
TEST_F(TwoDesks, TheSecondSaveWarnsAndKeepsTheFirstsEditUntilItChooses) {
    bLoadsToo();
    a.journey(retitle("EDIT BY A") + saveKeepingName, ScreenId::mainMenu);
    ASSERT_EQ(titleOf(onDisk()), "EDIT BY A");

    b.journey(retitle("EDIT BY B") + saveKeepingName, ScreenId::mainMenu);
    const std::string warning = "** WARNING ** 8806.MMM was changed on disk since it was loaded";
    EXPECT_EQ(b.at(12, 9, int(warning.size())), warning);
    EXPECT_TRUE(showsLegend(
        b, 14, 10, "[M] Merge   [O] Overwrite   [N] New filename   [ESC] for menu", roles));
    const Cell& w = b.con.screen().cell(12, 9);
    // The second pair of parentheses is needed: the comma inside the braces would otherwise split
    // the expression into two macro arguments.
    EXPECT_TRUE((ColorPair{w.fg, w.bg} == roles.accent));
    EXPECT_EQ(titleOf(onDisk()), "EDIT BY A");

    // The box beeps as it shows, then at a key that is no answer; Esc leaves
    // both versions as they are.
    const int beeps = b.keys.beeps();
    b.journey(saveKeepingName + "x<Esc>", ScreenId::mainMenu);
    EXPECT_EQ(b.keys.beeps(), beeps + 2);
    EXPECT_EQ(b.at(8, 43, 22), "CURRENT FILE: 8806.MMM");
    EXPECT_EQ(titleOf(onDisk()), "EDIT BY A");
    EXPECT_EQ(b.app.store.dataTitle, "EDIT BY B");

    // N: B's version under a new name, beside A's.
    b.journey(saveKeepingName + "n8899.MMM<Enter>c", ScreenId::mainMenu);
    EXPECT_EQ(b.at(8, 43, 22), "CURRENT FILE: 8899.MMM");
    EXPECT_EQ(titleOf(onDisk()), "EDIT BY A");
    EXPECT_EQ(titleOf(a.fileAt("8899.MMM")), "EDIT BY B");
}

// The check is symmetrical. After B overwrites, the disk holds "EDIT BY B" while A's baseline is
// still its own "EDIT BY A", so A's next save has to warn although A was the first to save.
TEST_F(TwoDesks, OverwriteReplacesTheOtherCopysSave) {
    bLoadsToo();
    a.journey(retitle("EDIT BY A") + saveKeepingName, ScreenId::mainMenu);
    b.journey(retitle("EDIT BY B") + saveKeepingName + "o", ScreenId::mainMenu);
    EXPECT_EQ(b.at(8, 43, 22), "CURRENT FILE: 8806.MMM");
    EXPECT_EQ(titleOf(onDisk()), "EDIT BY B");
    // Now A is the one that has not seen the file.
    a.journey(retitle("AGAIN BY A") + saveKeepingName, ScreenId::mainMenu);
    EXPECT_EQ(a.at(12, 9, 13), "** WARNING **");
    EXPECT_EQ(titleOf(onDisk()), "EDIT BY B");
}

// Quitting with y saves first and ends the program once the save is done. A warning comes in
// between, so the wish to quit has to wait for the answer: O carries it out, Esc drops it.
TEST_F(TwoDesks, AQuitWhoseSaveMeetsAChangedFileEndsNothing) {
    bLoadsToo();
    a.journey(retitle("EDIT BY A") + saveKeepingName, ScreenId::mainMenu);
    b.journey(retitle("EDIT BY B") + "qy", ScreenId::mainMenu);
    EXPECT_EQ(b.at(12, 9, 13), "** WARNING **");
    b.journey("qy<Esc>", ScreenId::mainMenu);
    EXPECT_EQ(b.at(8, 43, 22), "CURRENT FILE: 8806.MMM");
    // The flag must be cleared by Esc. Left set, the next ordinary save would end the program as
    // soon as it went through.
    EXPECT_FALSE(b.app.quitAfterSave);
    EXPECT_EQ(titleOf(onDisk()), "EDIT BY A");
    // A save that then goes through returns to the menu rather than ending.
    b.journey(saveKeepingName + "o", ScreenId::mainMenu);
    EXPECT_EQ(b.at(8, 43, 22), "CURRENT FILE: 8806.MMM");
    EXPECT_EQ(titleOf(onDisk()), "EDIT BY B");

    // O after the quit question saves and ends the program.
    a.journey(retitle("LAST BY A") + "qyo", ScreenId::mainMenu);
    // A is stale here because B's overwrite replaced its save, so A's quit meets the warning as
    // well and the final o answers it.
    EXPECT_EQ(titleOf(onDisk()), "LAST BY A");
}

TEST_F(TwoDesks, TheNoticeNamesTheHolderAndNoLoadsNothing) {
    b.journey(load8806, ScreenId::logoAndFirstMenu);
    const std::string notice =
        "8806.MMM is in use by " + loginName() + " on " + hostName() + " since ";
    // The five added characters are the clock after the notice. For a notice of 50 characters the
    // whole is 55 long, (77 - 55) / 2 is 11, and the text starts at column 13.
    const int col = 2 + (77 - int(notice.size() + 5)) / 2;
    EXPECT_EQ(b.at(12, col, int(notice.size())), notice);
    const std::string clock = b.at(12, col + int(notice.size()), 5);
    // Only the shape of the clock is checked, since the hold was taken in SetUp and the test did
    // not note the minute.
    EXPECT_TRUE(clock[2] == ':' && isdigit(clock[0]) && isdigit(clock[4])) << clock;
    EXPECT_EQ(b.at(14, 29, 22), "Load it anyway ? (Y/N)");
    const Cell& c = b.con.screen().cell(12, col);
    EXPECT_TRUE((ColorPair{c.fg, c.bg} == roles.accent));

    // Each answer gets a new copy, so records or a file name left over from one round cannot hide
    // a fault in the other. A stays the holder throughout.
    for (const char* no : {"n", "<Esc>"}) {
        Desk other(a);
        other.journey(load8806 + no, ScreenId::logoAndFirstMenu);
        EXPECT_EQ(other.app.store.recordCount, 0) << no;
        EXPECT_EQ(other.app.store.currentFileName, "") << no;
        EXPECT_EQ(other.at(8, 43, 15), "CURRENT FILE:  ") << no;
    }
    // Once A lets go, nobody is told anything.
    a.app.hold.release();
    // Loading without a question also shows that the copies that met the notice and did not say
    // yes took no hold of their own. B is still alive here, so its hold would be found.
    Desk later(a);
    later.journey(load8806, ScreenId::logoAndFirstMenu);
    EXPECT_EQ(later.at(8, 43, 22), "CURRENT FILE: 8806.MMM");
}

// A local time of today's date shifted by days, at 13:08.
std::time_t daysAgoAt1308(int days) {
    const std::time_t now = std::time(nullptr);
    struct tm t {};
    localtime_r(&now, &t);
    // Counts back in calendar days and leaves the carrying to mktime: on the 2nd of a month, five
    // days back is day -3, which becomes a day of the month before. Subtracting 86400 seconds a
    // day would miss 13:08 across a change of the clocks. A negative count gives a later day.
    t.tm_mday -= days;
    t.tm_hour = 13;
    t.tm_min = 8;
    t.tm_sec = 0;
    // Makes mktime work out for itself whether summer time applies on the day reached. The value
    // copied from today could be wrong for that day and shift the hour.
    t.tm_isdst = -1;
    return std::mktime(&t);
}

// "2 Jan 13:08" of a time, independently of the code under test.
std::string dayAndClock(std::time_t at) {
    char text[32];
    struct tm t {};
    localtime_r(&at, &t);
    std::strftime(text, sizeof text, "%b %H:%M", &t);
    // The day is added as a plain number because strftime's %d would pad it: the 2nd has to read
    // "2 Jan 13:08", not "02 Jan 13:08".
    return std::to_string(t.tm_mday) + " " + text;
}

TEST(Sharing, TheDayAndClockOfAHold) {
    const std::time_t now = daysAgoAt1308(0) + 3600;  // 14:08 today
    // Within today the clock alone is enough; any other day is shown with its date, a later one
    // included. The row of 365 days matters because it mostly falls on the same day and month as
    // today, so a comparison that left out the year would show just a clock. A time of 0 shows as
    // nothing.
    const struct {
        std::time_t since;
        std::string shown;
    } cases[] = {
        {now - 3600, "13:08"},
        {daysAgoAt1308(1), dayAndClock(daysAgoAt1308(1))},
        {daysAgoAt1308(365), dayAndClock(daysAgoAt1308(365))},
        {daysAgoAt1308(-1), dayAndClock(daysAgoAt1308(-1))},  // a clock ahead of this one
        {0, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(sinceDayAndClock(c.since, now), c.shown) << c.since;
}

// The notice names the copy holding the file longest, with the day where its
// hold began on another day, and counts the other copies.
TEST(Sharing, TheNoticeGivesTheDayAndCountsTheOtherHolders) {
    const std::time_t today = std::time(nullptr);
    // In the row of three, the oldest hold is taken second, so neither the first nor the last copy
    // to arrive is named by luck. It began five days ago, and the remaining two give "and 2 more".
    // All holds have the same user and host, so the time is what tells which one was chosen.
    const struct {
        const char* what;
        std::vector<std::time_t> holds;
        std::string since;
    } cases[] = {
        {"one, today", {today}, " since " + sinceClock(today)},
        {"one, three days ago", {daysAgoAt1308(3)}, " since " + dayAndClock(daysAgoAt1308(3))},
        {"three: the oldest named",
         {daysAgoAt1308(2), daysAgoAt1308(5), today},
         " since " + dayAndClock(daysAgoAt1308(5)) + " and 2 more"},
        {"two of one day", {today, today}, " since " + sinceClock(today) + " and 1 more"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Harness h;
        fs::copy_file(samples / "8806.MMM", h.dir.path() / "8806.MMM");
        std::vector<std::unique_ptr<FileHold>> holds;
        for (std::time_t since : c.holds) {
            holds.push_back(std::make_unique<FileHold>());
            // Holds of one file do not shut each other out, even within one process, so each of
            // these must succeed. They live until the end of the round and are therefore still in
            // place when the program asks.
            ASSERT_TRUE(holds.back()->take(h.dir.path() / "8806.MMM", since));
        }
        h.journey(load8806);
        const std::string notice =
            "8806.MMM is in use by " + loginName() + " on " + hostName() + c.since;
        EXPECT_EQ(h.at(12, centredInWideBox(notice), int(notice.size())), notice);
        EXPECT_EQ(h.at(14, 29, 22), "Load it anyway ? (Y/N)");
    }
}

TEST_F(TwoDesks, TemplatesAndTheFirstFlagFileAskToo) {
    fs::copy_file(samples / "TEMPLATE.MMM", a.dir.path() / "TEMPLATE.MMM");
    fs::copy_file(samples / "1001.FFF", a.dir.path() / "1001.FFF");
    // The setting names the flag file without its ending, while the hold below is on 1001.FFF. The
    // notice must name the file really opened.
    a.app.config.flagStartFile = "1001";
    b.app.config.flagStartFile = "1001";
    for (const auto& [name, keys] :
         {std::pair{"TEMPLATE.MMM", "B<Enter>c"}, std::pair{"1001.FFF", "M22<Enter>c"}}) {
        // The holder is neither A nor B and lives for one round, so a hold from the template round
        // cannot answer for the flag file.
        FileHold holder;
        ASSERT_TRUE(holder.take(a.dir.path() / name, std::time(nullptr)));
        const std::string notice = std::string(name) + " is in use by " + loginName();
        b.journey(std::string(keys), ScreenId::logoAndFirstMenu);
        // The notice so far ends after the user. What follows is " on " with 4 characters, the
        // host, " since " with 7 and the clock with 5, so 16 and the host's length complete the
        // line that is centred.
        const int length = int(notice.size() + 16 + hostName().size());
        EXPECT_EQ(b.at(12, 2 + (77 - length) / 2, int(notice.size())), notice);
        b.journey(std::string(keys) + "n", ScreenId::logoAndFirstMenu);
        EXPECT_EQ(b.app.store.recordCount, 0) << name;
        // Opening the flag file starts a search and a mode of its own. A No has to leave neither
        // behind, or the first menu would go on with a file that was not loaded.
        EXPECT_FALSE(b.app.flagSearchPending) << name;
        EXPECT_FALSE(b.app.store.flagFileMode) << name;
        EXPECT_EQ(b.at(4, 52, 22), " Load An Old File     ") << name;
    }
}

// The in-use notice depends on locks, but the save check compares bytes and does not. With locks
// failing, B loads without a question and holds nothing, yet its save over A's still meets the
// warning.
TEST_F(TwoDesks, WithoutLocksTheProgramWorksOnAndStillChecks) {
    a.app.hold.release();
    failLocksForTests(ENOLCK);
    b.journey(load8806, ScreenId::logoAndFirstMenu);
    EXPECT_EQ(b.at(8, 43, 22), "CURRENT FILE: 8806.MMM");
    EXPECT_FALSE(b.app.hold.holds());
    a.journey(retitle("EDIT BY A") + saveKeepingName, ScreenId::mainMenu);
    b.journey(retitle("EDIT BY B") + saveKeepingName, ScreenId::mainMenu);
    // The failure applies to the whole process, so it is lifted before the test ends; otherwise
    // the tests that run afterwards in this process would find no locks either.
    failLocksForTests(0);
    EXPECT_EQ(b.at(12, 9, 13), "** WARNING **");
    EXPECT_EQ(titleOf(onDisk()), "EDIT BY A");
}

TEST_F(TwoDesks, AnEmergencySaveBesideAHeldFile) {
    bLoadsToo();
    // The keys run out with the title unsaved: the end of input saves it.
    b.journey(retitle("UNSAVED"), ScreenId::mainMenu);
    EXPECT_EQ(titleOf(a.fileAt("8806.SAV")), "UNSAVED");
    // The rescue goes to a file of its own, so the file that A holds keeps the bytes it was copied
    // with.
    EXPECT_EQ(onDisk(), readFile(samples / "8806.MMM"));
}

TEST(Sharing, LockFilesAreNeitherListedNorRemovable) {
    Harness h;
    fs::copy_file(samples / "8806.MMM", h.dir.path() / "8806.MMM");
    h.journey(load8806);
    ASSERT_TRUE(fs::exists(h.dir.path() / ".8806.MMM.lock"));
    const DirListing all = h.app.drives.list("C:", "*");
    // The directory holds two files at this point, the data file and its lock file, so one entry
    // for "*" shows that the lock file was left out.
    ASSERT_EQ(all.entries.size(), 1u);
    EXPECT_EQ(all.entries[0].name, "8806");
    // Removing a lock file in use would part the copies: the next one would make a new file and
    // lock that, and neither would see the other's hold.
    EXPECT_NE(h.app.drives.remove(".8806.MMM.lock"), FileError::none);
    EXPECT_TRUE(fs::exists(h.dir.path() / ".8806.MMM.lock"));
}

TEST(Sharing, AReadOnlyDirectoryLoadsWithoutALockAndSavingFailsAsBefore) {
    Harness h;
    fs::copy_file(samples / "8806.MMM", h.dir.path() / "8806.MMM");
    chmod(h.dir.path().c_str(), 0555);
    // The mode stops an ordinary user but not root, so the journey has to run as an unprivileged
    // user. Reading still works, hence the title is loaded and changed; no lock file can be made,
    // so there is no hold, and the save ends in the error box.
    EXPECT_TRUE(asUnprivilegedUser([&] {
        h.journey(load8806 + retitle("NEW") + saveKeepingName);
        return h.app.store.dataTitle == "NEW" && !h.app.hold.holds() &&
               h.at(12, 12, 41) == "** ERROR ** Check disk drive or printer. ";
    }));
    // Gives back the write permission, without which an ordinary user could not remove the files
    // from this directory afterwards.
    chmod(h.dir.path().c_str(), 0755);
    EXPECT_FALSE(fs::exists(h.dir.path() / ".8806.MMM.lock"));
    EXPECT_EQ(h.fileAt("8806.MMM"), readFile(samples / "8806.MMM"));
}

// A child that holds something until it is killed; it says when it holds.
template <class F>
pid_t childHolding(F&& hold) {
    // The pipe puts the two processes in order: the parent's read waits until the child has
    // returned from hold(), so the lock is in place when this function returns. What hold() takes
    // must outlive the call, which is why the callers use static objects; a local one would be let
    // go before the byte is sent. The caller has to kill the child and wait for it.
    int ready[2];
    if (pipe(ready) != 0) return -1;
    const pid_t child = fork();
    if (child == 0) {
        hold();
        (void)!write(ready[1], "x", 1);
        // pause returns after a handled signal, hence the loop. The child never leaves it by
        // itself, so no destructor runs and its locks go when the kernel closes its files.
        for (;;) pause();
    }
    char c;
    (void)!read(ready[0], &c, 1);
    close(ready[0]);
    close(ready[1]);
    return child;
}

TEST(Sharing, AHolderKilledWithSigkillHoldsNothing) {
    TempDir dir;
    const fs::path file = dir.path() / "8801.MMM";
    writeFile(file, "x");
    const pid_t child = childHolding([&] {
        static FileHold hold;
        hold.take(file, 86400);
    });
    const auto holder = findHolder(file);
    ASSERT_TRUE(holder.has_value());
    EXPECT_EQ(holder->user, loginName());
    EXPECT_EQ(holder->host, hostName());
    EXPECT_EQ(holder->since, 86400);
    kill(child, SIGKILL);
    // Waiting comes before the next question because kill may return while the child still has its
    // files open, and its hold with them.
    waitpid(child, nullptr, 0);
    EXPECT_FALSE(findHolder(file).has_value());

    // Holding the file again, after a save, keeps the time it was first held.
    FileHold again;
    EXPECT_TRUE(again.take(file, 100000));
    // The name differs only in case, so it counts as the file already held and the later time
    // 200000 is dropped.
    EXPECT_TRUE(again.take(dir.path() / "8801.mmm", 200000));
    EXPECT_EQ(findHolder(file)->since, 100000);
}

TEST(Sharing, ASaveWaitsForAnotherSaveOfTheFileAndThenGoesThrough) {
    TempDir dir;
    const fs::path file = dir.path() / "8801.MMM";
    writeFile(file, "old");
    const pid_t child = childHolding([&] { static SaveLock lock(file); });
    // The child is forked before this thread starts, so it is a copy of a process with one thread.
    // Its death is what frees the save lock the main thread waits for.
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        kill(child, SIGKILL);
    });
    const auto start = std::chrono::steady_clock::now();
    DiskBaseline baseline;
    EXPECT_EQ(replaceChecked(file, "new", baseline, IfChanged::keep), FileError::none);
    // The clock is read after the thread has started, so part of its 200 ms may already be gone.
    // The limit of 150 ms allows for that and still shows that the save waited.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(150));
    EXPECT_EQ(readFile(file), "new");
    // Joined before the child is reaped: until waitpid its number cannot pass to another process,
    // so the kill in the thread hits the right one.
    release.join();
    waitpid(child, nullptr, 0);
}

// What findHolder answers, as one word: "none", "?" (a holder without a
// name) or the holder's user.
std::string holderIn(const fs::path& file) {
    const auto holder = findHolder(file);
    return !holder ? "none" : holder->user.empty() ? "?" : holder->user;
}

// These repeat the layout of the lock file and must change with it. Byte 0 is the save byte and
// byte 1 the hold byte, both ahead of the slots. The 64 slots of 128 bytes run from byte 64 up to
// byte 8256, and the record of the last writer lies behind them.
constexpr off_t slot0 = 64, slotSize = 128;

// Any program that can read a lock file can lock any of its bytes; the
// question must end all the same, and say no more than the locks tell.
TEST(Sharing, TheHolderQuestionEndsWhateverLocksAnotherProgramPlaces) {
    // The order decides what can be known: a copy that comes before the foreign locks gets slot 0
    // and leaves its name there, while one that comes after a lock on the whole file finds no
    // slot.
    enum Copy { noCopy, copyBefore, copyAfter };
    struct Case {
        const char* what;
        Copy copy;
        std::vector<LockRange> locks;
        std::string expected;
    };
    // The ranges are type, start and length, where a length of 0 runs to the end, as in fcntl.
    // Places that do not match the slots are chosen on purpose: slot0 + slotSize + 100 is byte
    // 292, and 200 bytes from there begin inside slot 1, cover slot 2 and end inside slot 3.
    std::vector<Case> cases = {
        // A shared lock of the hold byte cannot be told from a hold without a name.
        {"a whole-file read lock", noCopy, {{F_RDLCK, 0, 0}}, "?"},
        {"a read lock of the hold byte alone", noCopy, {{F_RDLCK, 1, 1}}, "?"},
        // No copy can hold the file beside it.
        {"a whole-file write lock", noCopy, {{F_WRLCK, 0, 0}}, "none"},
        // The copy that comes after finds no slot free to leave its name in.
        {"a copy after a whole-file read lock", copyAfter, {{F_RDLCK, 0, 0}}, "?"},
        {"a copy, then a read lock over the bytes before the slots",
         copyBefore,
         {{F_RDLCK, 0, slot0}},
         loginName()},
        // The copy holds slot 0; the rest of the slots are free to lock.
        {"a copy, then write locks across slots at odd places",
         copyBefore,
         {{F_WRLCK, slot0 + slotSize + 100, 200},
          {F_WRLCK, slot0 + 5 * slotSize + 1, 1},
          {F_WRLCK, slot0 + 9 * slotSize + 7, 0}},
         loginName()},
        {"a copy, then a read lock from slot 1 to the end",
         copyBefore,
         {{F_RDLCK, slot0 + slotSize, 0}},
         loginName()},
    };
    Case scattered{
        "a one-byte write lock every 37 bytes of the slots", noCopy, {{F_RDLCK, 1, 1}}, "?"};
    // Each slot of 128 bytes gets three or four separate locks, 222 in all, so none is left free.
    // The read lock on the hold byte is what makes the answer "?" and not "none".
    for (off_t at = slot0; at < slot0 + 64 * slotSize; at += 37)
        scattered.locks.push_back({F_WRLCK, at, 1});
    cases.push_back(scattered);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const fs::path file = dir.path() / "8801.MMM";
        writeFile(file, "x");
        {
            FileHold made;  // the lock file, as the first copy makes it
            ASSERT_TRUE(made.take(file, 1));
        }
        FileHold copy;
        if (c.copy == copyBefore) {
            ASSERT_TRUE(copy.take(file, 1700000000));
        }
        const pid_t other = stoppedChild([&] { placeLocks(lockFileFor(file), c.locks); });
        if (c.copy == copyAfter) {
            ASSERT_TRUE(copy.take(file, 1700000000));
        }
        // Asked under a time limit, because a search that never ends is the failure looked for
        // here and would otherwise hang the whole run.
        EXPECT_EQ(answerWithin(std::chrono::seconds(10), [&] { return holderIn(file); }),
                  c.expected);
        endChild(other);
    }
}

// A save lock that is not let go: a copy stopped in the middle of its save,
// or a shared lock of the save byte by a program that opened the lock file
// to read. The save waits only as long as its pause says, writes nothing
// then, and leaves no file open however the pause ends.
TEST(Sharing, ASaveLockThatIsNeverLetGoIsWaitedForOnlyAsLongAsThePauseSays) {
    struct Holder {
        const char* what;
        std::function<void(const fs::path& file)> hold;
    } holders[] = {
        {"a copy stopped in its save", [](const fs::path& file) { static SaveLock lock(file); }},
        {"a read lock of the save byte",
         [](const fs::path& file) {
             placeLocks(lockFileFor(file), {{F_RDLCK, 0, 1}});
         }},
    };
    // Listing the directory opens a descriptor that is counted as well. It is there in both
    // counts, so it cancels out in the difference taken below.
    const auto openFiles = [] {
        return std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator());
    };
    for (const Holder& h : holders) {
        SCOPED_TRACE(h.what);
        TempDir dir;
        const fs::path file = dir.path() / "8801.MMM";
        writeFile(file, "old");
        {
            FileHold made;
            ASSERT_TRUE(made.take(file, 1));
        }
        const pid_t other = stoppedChild([&] { h.hold(file); });
        const auto within = [](const std::function<std::string()>& fn) {
            return answerWithin(std::chrono::seconds(10), fn);
        };

        EXPECT_EQ(within([&] {
                      // The pause answers whether to wait on. With ++pauses < 3 it says yes twice
                      // and no at the third call, so exactly three pauses are expected. The result
                      // is put into one text, which also shows that the file, the baseline and the
                      // record of the last writer are all untouched.
                      int pauses = 0;
                      DiskBaseline baseline;
                      noteOnDisk(baseline, file, "old");
                      const FileError e = replaceChecked(file, "new", baseline, IfChanged::keep,
                                                         [&] { return ++pauses < 3; });
                      return std::string(e == FileError::lockNotHad ? "lockNotHad" : "another") +
                             " after " + std::to_string(pauses) + " pauses, " + readFile(file) +
                             ", baseline " + baseline.bytes +
                             (lastWriter(file) ? ", a last writer" : "");
                  }),
                  "lockNotHad after 3 pauses, old, baseline old");

        EXPECT_EQ(within([&] {
                      const auto start = std::chrono::steady_clock::now();
                      // The lock is sought in the constructor, so the time is taken after it
                      // returns. "stopped" alone would not be enough: giving up at once would also
                      // report it, hence the check against the same 300 ms.
                      const SaveLock lock(file, timedPause(std::chrono::milliseconds(300)));
                      const bool waited = std::chrono::steady_clock::now() - start >=
                                          std::chrono::milliseconds(300);
                      return std::string(lock.stopped() ? "stopped" : "held") +
                             (waited ? " after the limit" : " early");
                  }),
                  "stopped after the limit");

        // The screen's pause throws at a hang-up.
        EXPECT_EQ(within([&] {
                      const auto before = openFiles();
                      try {
                          // When a constructor throws, the object's own destructor does not run.
                          // The lock file opened by then has to be closed some other way, and the
                          // count of descriptors shows whether it was.
                          const SaveLock lock(file, []() -> bool { throw InputClosed{}; });
                          return std::string("not thrown");
                      } catch (const InputClosed&) {
                      }
                      return "thrown, " + std::to_string(openFiles() - before) + " files left open";
                  }),
                  "thrown, 0 files left open");
        endChild(other);
    }
}

TEST(Sharing, WithoutLocksASaveNeitherWaitsNorStops) {
    TempDir dir;
    const fs::path file = dir.path() / "8801.MMM";
    writeFile(file, "old");
    failLocksForTests(ENOLCK);
    int pauses = 0;
    {
        // The pause counts its calls and would stop the wait at once. That the lock is not stopped
        // and the count stays 0 shows that a save without locks does not wait at all, here or in
        // replaceChecked below.
        const SaveLock lock(file, [&] { return ++pauses, false; });
        EXPECT_FALSE(lock.stopped());
    }
    DiskBaseline baseline;
    EXPECT_EQ(
        replaceChecked(file, "new", baseline, IfChanged::keep, [&] { return ++pauses, false; }),
        FileError::none);
    failLocksForTests(0);
    EXPECT_EQ(pauses, 0);
    EXPECT_EQ(readFile(file), "new");
}

TEST(Sharing, TheLastWriterIsKnownUntilAnotherProgramWritesTheFile) {
    TempDir dir;
    const fs::path file = dir.path() / "8801.MMM";
    writeFile(file, "before any save");
    EXPECT_FALSE(lastWriter(file)) << "without a lock file";
    {
        FileHold hold;
        ASSERT_TRUE(hold.take(file, 1));
    }
    EXPECT_FALSE(lastWriter(file)) << "a lock file without a record";

    // The in flag keeps the stream from emptying the file as it opens. The two texts written this
    // way are both 18 characters, like the saved one, so the length gives nothing away and the
    // contents have to decide.
    const auto byAnother = [&](std::string_view bytes) {
        // In place, as an editor that writes over the file does.
        std::ofstream(file, std::ios::binary | std::ios::in) << bytes;
    };
    struct Case {
        const char* what;
        std::function<void()> meanwhile;
        bool stillTheWriters;
    } cases[] = {
        {"nothing", [] {}, true},
        {"the same bytes written again", [&] { byAnother("saved by this copy"); }, true},
        // At once, so that the file's time may not have moved.
        {"other bytes of the same length", [&] { byAnother("SAVED BY THIS COPY"); }, false},
        {"a longer text", [&] { writeFile(file, "saved by this copy, and more"); }, false},
        {"removed", [&] { fs::remove(file); }, false},
        {"the record torn",
         [&] {
             // The offset is 64 + 64 * 128 + 1 = 8257, one byte into the record that follows the
             // slots. A single changed byte must make the whole record count as none, so that no
             // half-written name is shown.
             const int fd = open(lockFileFor(file).c_str(), O_RDWR);
             (void)!pwrite(fd, "X", 1, 64 + 64 * 128 + 1);
             close(fd);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DiskBaseline baseline;
        const std::time_t before = std::time(nullptr);
        // Saving afresh in each round brings back the file and the record that the round before
        // may have removed or torn. Overwrite lets it through whatever bytes are there.
        ASSERT_EQ(replaceChecked(file, "saved by this copy", baseline, IfChanged::overwrite),
                  FileError::none);
        const std::time_t after = std::time(nullptr);
        c.meanwhile();
        const auto writer = lastWriter(file);
        ASSERT_EQ(writer.has_value(), c.stillTheWriters);
        if (writer) {
            EXPECT_EQ(writer->user, loginName());
            EXPECT_EQ(writer->host, hostName());
            // The time of the save is known only as lying between the two clock readings, so it is
            // checked against both.
            EXPECT_GE(writer->at, before);
            EXPECT_LE(writer->at, after);
        }
    }
}

TEST(Sharing, WhatStandsInPlaceOfALockFileIsToldAndNeitherMadeNorWritten) {
    const bool root = geteuid() == 0;
    struct Case {
        const char* what;
        std::function<void(const fs::path& dir, const fs::path& lock)> make;
        bool asNobody;
        LockFileState expected;
    } cases[] = {
        {"missing", [](auto&, auto&) {}, false, LockFileState::usable},
        {"a lock file", [](auto&, const fs::path& lock) { writeFile(lock, ""); }, false,
         LockFileState::usable},
        {"a FIFO", [](auto&, const fs::path& lock) { mkfifo(lock.c_str(), 0666); }, false,
         LockFileState::notALockFile},
        {"a directory", [](auto&, const fs::path& lock) { fs::create_directory(lock); }, false,
         LockFileState::notALockFile},
        {"a link to a plain file",
         [](const fs::path& dir, const fs::path& lock) {
             fs::create_symlink(dir / "elsewhere", lock);
         },
         false, LockFileState::notALockFile},
        // Holding the file would write a slot's record into the data file.
        {"a second name of the data file",
         [](const fs::path& dir, const fs::path& lock) {
             fs::create_hard_link(dir / "8801.MMM", lock);
         },
         false, LockFileState::notALockFile},
        {"another's file that may only be read, in a directory for all",
         [](const fs::path& dir, const fs::path& lock) {
             chmod(dir.c_str(), 01777);
             writeFile(lock, "");
             chmod(lock.c_str(), 0444);
         },
         true, LockFileState::notALockFile},
        {"missing in a read-only directory",
         [](const fs::path& dir, auto&) { chmod(dir.c_str(), 0555); }, true,
         LockFileState::unavailable},
    };
    // With 100 bytes the data file reaches past byte 64, where the slots begin. A record written
    // through the second name would therefore change its contents and fail the comparison.
    const std::string data(100, 'D');
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without root the test cannot act as someone other than the owner, and an owner's file is
        // not another's. The read-only directory stays in, since its mode refuses an ordinary
        // owner too.
        if (c.asNobody && !root && c.expected == LockFileState::notALockFile) continue;
        TempDir dir;
        const fs::path file = dir.path() / "8801.MMM";
        writeFile(file, data);
        writeFile(dir.path() / "elsewhere", "");
        c.make(dir.path(), lockFileFor(file));
        // symlink_status looks at the link itself. Following it would report on the target, and a
        // link to nothing would seem not to exist.
        const bool existed = fs::exists(fs::symlink_status(lockFileFor(file)));
        // The question makes nothing; nothing waits on what stands there,
        // and a hold writes nothing through it.
        const auto asked = [&] {
            // The state is asked for and the directory looked at before the hold is taken, because
            // a hold may rightly make the missing lock file. The pause given to SaveLock refuses
            // to wait, so a lock that is not stopped is one that had nothing to wait for.
            const LockFileState state = lockFileState(file);
            const bool made = fs::exists(fs::symlink_status(lockFileFor(file))) != existed;
            FileHold hold;
            hold.take(file, 1);
            return state == c.expected && !made && !SaveLock(file, [] { return false; }).stopped();
        };
        EXPECT_TRUE(c.asNobody ? asUnprivilegedUser(asked) : asked());
        EXPECT_EQ(readFile(file), data);
        EXPECT_EQ(readFile(dir.path() / "elsewhere"), "");
    }
    // A server without locks.
    TempDir dir;
    const fs::path file = dir.path() / "8801.MMM";
    writeFile(lockFileFor(file), "");
    failLocksForTests(ENOLCK);
    EXPECT_EQ(lockFileState(file), LockFileState::unavailable);
    failLocksForTests(0);
    // The same file gives both answers, so the state depends on whether locking works now and is
    // not remembered from the earlier question.
    EXPECT_EQ(lockFileState(file), LockFileState::usable);
}

TEST(Sharing, TheLockFileIsForWhoeverMayWriteTheDataFile) {
    struct Case {
        // A class of users gets read and write on the lock file if it may write the data file or
        // its directory. With 0775 and 0644 the group may write the directory and others may write
        // neither, which gives 0660; with 0755 and 0666 the file's own mode opens it to all.
        mode_t dirMode, fileMode, lockMode;
    } cases[] = {
        {0777, 0666, 0666},
        {0775, 0644, 0660},
        {0755, 0666, 0666},
        {0755, 0644, 0600},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const fs::path file = dir.path() / "8801.MMM";
        writeFile(file, "x");
        chmod(file.c_str(), c.fileMode);
        chmod(dir.path().c_str(), c.dirMode);
        // A umask of 077 would cut a new file down to 0600. The wider modes expected above show
        // that the lock file's mode is set regardless of it.
        const mode_t old = umask(077);
        {
            FileHold hold;
            EXPECT_TRUE(hold.take(file, 1));
        }
        umask(old);
        struct stat st {};
        ASSERT_EQ(stat(lockFileFor(file).c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, c.lockMode) << std::oct << c.dirMode << " " << c.fileMode;
    }
}

// Runs both directions, because whoever makes the lock file sets its mode. If the maker's umask
// narrowed it, the second user could not open the file and would see no holder.
TEST(Sharing, TwoUsersEachWithTheirUmaskSeeEachOther) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to act as two users";
    TempDir dir;
    chmod(dir.path().c_str(), 0777);
    const fs::path file = dir.path() / "8801.MMM";
    writeFile(file, "x");
    chmod(file.c_str(), 0666);
    const mode_t old = umask(077);
    FileHold mine;
    ASSERT_TRUE(mine.take(file, 1));
    umask(old);
    // nobody, with its own umask, finds root's hold and holds the file too.
    EXPECT_TRUE(asUnprivilegedUser([&] {
        umask(077);
        const auto holder = findHolder(file);
        FileHold theirs;
        DiskBaseline baseline;
        // The hold succeeds while root's is still in place. The save passes the check because an
        // empty baseline names no file, and so there is nothing it could differ from.
        return holder && holder->user == "root" && theirs.take(file, 2) &&
               replaceChecked(file, "by nobody", baseline, IfChanged::keep) == FileError::none;
    }));
    mine.release();
    // The other way round: nobody makes the lock file, and root sees it.
    const fs::path second = dir.path() / "8802.MMM";
    const pid_t child = childHolding([&] {
        // The group goes first: once the user is no longer root, the process may not change its
        // group any more. _exit leaves without running the cleanup that belongs to the parent.
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
        umask(077);
        static FileHold theirs;
        theirs.take(second, 3);
    });
    const auto holder = findHolder(second);
    EXPECT_TRUE(holder && holder->user == "nobody");
    struct stat st {};
    EXPECT_EQ(stat(lockFileFor(second).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0666u);
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    EXPECT_EQ(readFile(file), "by nobody");
}

// Each copy counts its own saves in a field of record 1, saving over and over
// and loading the file again whenever the check finds it changed. A save that
// was reported done and then lost would leave a count short.
TEST(Sharing, TwoCopiesSavingOneFileAHundredTimesEachLoseNoSave) {
    TempDir dir;
    const Drives drives(dir.path());
    {
        auto store = std::make_unique<RecordStore>();
        store->recordCount = 1;
        store->record(1).text = {"0", "0", "", "", "", ""};
        store->workingPath = "8801.MMM";
        ASSERT_EQ(writeDataFile(drives, *store), FileError::none);
    }
    constexpr int rounds = 100;
    // One copy's whole run: it returns how often the check stopped it, or -1 as soon as a load or
    // save fails in any other way. Only a save reported as done moves the loop on. When the other
    // copy was faster, the reload brings in its count and this copy adds to its own again, so the
    // same step is repeated and not skipped.
    const auto copy = [&](int field) {
        auto store = std::make_unique<RecordStore>();
        store->workingPath = "8801.MMM";
        int warnings = 0;
        const auto load = [&] {
            // The file name has to survive the clearing, as the read below takes its path from the
            // store.
            clearStore(*store, FileName::kept);
            return readDataFile(drives, *store) == LoadError::none;
        };
        if (!load()) return -1;
        for (int done = 0; done < rounds;) {
            // Taken anew in each round because a reload clears the store, after which a reference
            // from an earlier round could not be relied on.
            std::string& count = store->record(1).text[field];
            count = std::to_string(std::stoi(count) + 1);
            const FileError e = writeDataFile(drives, *store);
            if (e == FileError::none) {
                ++done;
            } else if (e == FileError::changedOnDisk) {
                ++warnings;
                if (!load()) return -1;
            } else {
                return -1;
            }
        }
        return warnings;
    };
    pid_t children[2];
    for (int field = 0; field < 2; ++field) {
        children[field] = fork();
        // The child has to leave here. Going on, it would fork further children and run the rest
        // of the test, and an ordinary return would let it remove the directory the others still
        // use.
        if (children[field] == 0) _exit(copy(field) < 0 ? 1 : 0);
    }
    for (const pid_t child : children) {
        int status = 0;
        waitpid(child, &status, 0);
        // Both parts are needed: a child killed by a signal has no exit status to look at, and it
        // must not pass for a good run.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    auto store = std::make_unique<RecordStore>();
    store->workingPath = "8801.MMM";
    ASSERT_EQ(readDataFile(drives, *store), LoadError::none);
    // A save overwritten unseen would set the other field back by one while its loop had already
    // counted it, so that field would end at 99 or less.
    EXPECT_EQ(store->record(1).text[0], std::to_string(rounds));
    EXPECT_EQ(store->record(1).text[1], std::to_string(rounds));
}

TEST(Sharing, ChangedSettingsFileWarnsAndEscKeepsItForThisRunOnly) {
    Harness h;
    const fs::path file = h.dir.path() / configFileName;
    writeFile(file, configBytes(h.app.config));
    // Passing configOnDisk notes the bytes just read as the baseline. Without it the later write
    // would have nothing to compare with and would replace the other copy's settings without a
    // word.
    ASSERT_EQ(readConfig(file, h.app.config, nullptr, &h.app.configOnDisk), ConfigError::none);
    Config other = h.app.config;
    other.flagStartFile = "1101";
    const std::string theirs = configBytes(other);
    writeFile(file, theirs);

    // The setup menu left through the drive question with D.
    h.journey("P<Esc>d", ScreenId::mainMenu);
    const std::string warning =
        "** WARNING ** QDLCOLOR.DAT was changed on disk since it was loaded";
    EXPECT_EQ(h.at(12, 7, int(warning.size())), warning);
    EXPECT_TRUE(showsLegend(h, 14, 19, "[M] Merge   [O] Overwrite   [ESC] for menu", roles));
    const int beeps = h.keys.beeps();
    h.journey("P<Esc>dn<Esc>", ScreenId::mainMenu);
    // One beep is for the box as it shows and one for the n, which is an answer for data files but
    // not here, where the settings have no other name to go to.
    EXPECT_EQ(h.keys.beeps(), beeps + 2);
    EXPECT_EQ(readFile(file), theirs);
    EXPECT_EQ(h.app.config.defaultDrive, "D");
    EXPECT_EQ(h.at(8, 43, 13), "CURRENT FILE:");

    h.journey("P<Esc>do", ScreenId::mainMenu);
    // Overwriting takes this copy's settings as a whole: the other copy's flag file 1101 is gone
    // from the file and is not merged in.
    EXPECT_EQ(readFile(file), configBytes(h.app.config));
    // Written by this copy: the next write is not asked about.
    h.journey("P<Esc>c", ScreenId::mainMenu);
    EXPECT_EQ(h.at(8, 43, 13), "CURRENT FILE:");
    EXPECT_EQ(h.app.config.defaultDrive, "C");
    EXPECT_EQ(readFile(file), configBytes(h.app.config));
}

}  // namespace
}  // namespace quendal::test
