// Files that the program and qdl make in a directory an office shares, and
// the words a failed file operation gives for its failure.
#include <grp.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "files/emergency_save.h"
#include "harness.h"
#include "qdl_run.h"
#include "store/config_file.h"
#include "store/drives.h"
#include "store/printer.h"

namespace quendal {
namespace {

namespace fs = std::filesystem;
using test::readFile;
using test::TempDir;
using test::writeFile;

// "users" on most systems: a group that is not root's own, which the office's
// directory is given.
constexpr gid_t office = 100;
// The expected messages further down say "nobody's", so the system's user list has to give this id
// that name.
constexpr uid_t nobody = 65534;
constexpr gid_t nogroup = 65534;

// Who runs a step: root, or "nobody" with a primary group and further groups.
struct Desk {
    // For uid 0 inChild changes no ids at all, so the other two fields of root's desk are never
    // applied.
    uid_t uid;
    gid_t gid;
    std::vector<gid_t> groups;
};
const Desk root{0, 0, {}};
// The same user and primary group as bert. The two differ only in the further groups, so where one
// may write and the other may not, membership of the office is the cause.
const Desk anna{nobody, nogroup, {office}};  // a member of the office
const Desk bert{nobody, nogroup, {}};        // in no group of the files'
const Desk ofOffice{nobody, office, {}};     // the office as her own group
// Another uid than anna's, so this desk can reach files of hers only by their group or other bits,
// never as their owner.
const Desk colleague{1, 1, {office}};        // another member of the office

// What fn returns, got in a child process that runs as desk under the umask.
std::string inChild(const Desk& desk, mode_t mask, const std::function<std::string()>& fn) {
    // Ids and umask belong to the whole process, so they are changed in a child and the test
    // itself stays root. The child's memory is lost when it ends, including any test failure
    // recorded there; the pipe carries back the answer as text.
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return "no pipe";
    const pid_t child = fork();
    if (child == 0) {
        close(pipeFds[0]);
        umask(mask);
        std::string answer = "could not become the desk";
        // The order matters: the groups go first and the user id last, because a process that has
        // given up root may no longer change its groups. Setting the real, effective and saved ids
        // together leaves no way back to root. If a call fails, fn does not run and the answer
        // stays as set above.
        if (desk.uid == 0 || (setgroups(desk.groups.size(), desk.groups.data()) == 0 &&
                              setresgid(desk.gid, desk.gid, desk.gid) == 0 &&
                              setresuid(desk.uid, desk.uid, desk.uid) == 0))
            answer = fn();
        const bool sent = write(pipeFds[1], answer.data(), answer.size()) == ssize_t(answer.size());
        // Ends the child here without exit handlers or a second flush of output buffers copied
        // from the parent, and keeps it from running on into the rest of the test.
        _exit(sent ? 0 : 1);
    }
    // The parent has to close its own writing end, or the read loop would never see the end of the
    // pipe and would wait for ever.
    close(pipeFds[1]);
    std::string answer;
    char buf[4096];
    // Reading comes before waitpid: a child with more to say than the pipe holds would block in
    // write, while a parent already waiting for it would never empty the pipe.
    for (ssize_t n; (n = read(pipeFds[0], buf, sizeof buf)) > 0;) answer.append(buf, size_t(n));
    close(pipeFds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    // Most steps answer "" for success, and a child that crashed sends nothing, which looks the
    // same. The exit status tells the two apart.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    return answer;
}

// The mask drops the file type that st_mode also holds and keeps the set-ID and sticky bits: a
// regular file's 0100664 becomes "0664", and 02770 becomes "2770". Comparing these texts makes a
// failed check print modes in octal.
std::string octal(mode_t mode) {
    char text[8];
    std::snprintf(text, sizeof text, "%04o", unsigned(mode & 07777));
    return text;
}

// A directory of the office: the group's, with the mode given.
fs::path officeDirectory(const fs::path& parent, mode_t mode) {
    const fs::path dir = parent / "DATA";
    fs::create_directory(dir);
    EXPECT_EQ(chown(dir.c_str(), 0, office), 0);
    // The mode is set separately because the umask cuts what create_directory makes, but not what
    // chmod sets. With the set-group-ID bit of 02770, files made in the directory get its group
    // instead of their maker's.
    EXPECT_EQ(chmod(dir.c_str(), mode), 0);
    return dir;
}

// Inputs that every desk may read: a CSV for import, and a data directory
// with its settings and a data file.
struct Inputs {
    // Has to stay the first member: members are initialised in the order of their declaration, and
    // the two paths below are built from this one.
    TempDir dir;
    fs::path csv = dir.path() / "in.csv";
    fs::path data = dir.path() / "8801.PPP";
    Inputs() {
        writeFile(csv, "Date,Site,Action,Note,Five,Six,Due\r\n230110,A,B,C,D,E,7\r\n");
        for (const char* name : {"8801.PPP", "QDLCOLOR.DAT"})
            writeFile(dir.path() / name, readFile(fs::path(QUENDAL_SAMPLES_DIR) / name));
        // Opens the files whatever the umask of the test run: under 077 they would be 0600, and a
        // desk other than root could not read them.
        for (const auto& e : fs::directory_iterator(dir.path()))
            fs::permissions(e.path(), fs::perms(0644));
    }
};

// Everything that makes a file which stays in the data directory: the file's
// name, and the step, which is "" where it made it.
struct Creator {
    const char* name;
    std::function<std::string(const fs::path& dir, const Inputs& in)> make;
};

// "" where qdl told no problem (due's 1 is that nothing is due).
std::string qdlMade(const qdl::test::QdlRun& r) {
    // Text on the error output counts as a problem even with status 0, and so does any status
    // above 1 without text. Status 1 with no text passes as "", while status 2 with the text "bad"
    // becomes "2 bad".
    return r.err.empty() && r.status <= 1 ? "" : std::to_string(r.status) + " " + r.err;
}

// The first test runs every entry in every place, and a later one looks entries up by name. So the
// name must be exactly that of the file the step makes, because stat is called on it afterwards.
const Creator creators[] = {
    {"8806B.MMM",
     [](const fs::path& dir, const Inputs&) {
         return Drives(dir).writeAtomic("8806B.MMM", "\"X\",0\r\n") == FileError::none
                    ? ""
                    : "save under a new name failed";
     }},
    {"8807.MMM",
     [](const fs::path& dir, const Inputs&) {
         return Drives(dir).writeNew("8807.MMM", "\"X\",0\r\n") == FileError::none
                    ? ""
                    : "save that may not replace failed";
     }},
    {"QUENDAL.SAV",
     [](const fs::path& dir, const Inputs&) {
         HeadlessPresenter keys;
         Console con{keys};
         App app{con, dir};
         app.store.dateLine = "JUNE 1988";
         const EmergencyOutcome saved = emergencySave(app);
         // Judged by the file on disk, not by the outcome; the outcome's note only explains a
         // failure.
         return fs::exists(dir / "QUENDAL.SAV") ? "" : "emergency save: " + saved.note;
     }},
    {printerFileName,
     [](const fs::path& dir, const Inputs&) {
         return Printer(dir / printerFileName).write("PAGE\r\n") ? "" : "printing failed";
     }},
    {"QDLCOLOR.DAT",
     [](const fs::path& dir, const Inputs&) {
         return writeConfig(dir / "QDLCOLOR.DAT", Config{}) ? "" : "settings not written";
     }},
    {"1001.FFF",
     [](const fs::path& dir, const Inputs& in) {
         return qdlMade(qdl::test::qdl({"import", in.csv.string(), (dir / "1001.FFF").string()}));
     }},
    {"OUT.CSV",
     [](const fs::path& dir, const Inputs& in) {
         return qdlMade(
             qdl::test::qdl({"export", "-o", (dir / "OUT.CSV").string(), in.data.string()}));
     }},
    {"DUE.TXT",
     [](const fs::path& dir, const Inputs& in) {
         // Unlike the other qdl steps this one is given the whole input directory, and it may end
         // with status 1 and still count as made.
         return qdlMade(
             qdl::test::qdl({"due", "-o", (dir / "DUE.TXT").string(), in.dir.path().string()}));
     }},
    {"OUT.DB",
     [](const fs::path& dir, const Inputs& in) {
         return qdlMade(qdl::test::qdl(
             {"export", "-f", "sqlite", "-o", (dir / "OUT.DB").string(), in.data.string()}));
     }},
    {"SUMS.CSV",
     [](const fs::path& dir, const Inputs& in) {
         return qdlMade(qdl::test::qdl({"sql", "-f", "csv", "-o", (dir / "SUMS.CSV").string(),
                                        "select count(*) from records", in.data.string()}));
     }},
};

// One row is a directory, a maker and a umask, with the mode and group expected. The row is
// checked against every creator, so its mode has to hold for saves, printing, settings and qdl's
// output alike.
struct Place {
    const char* what;
    mode_t directory;
    const Desk& desk;
    mode_t umask;
    mode_t mode;  // of every file made there
    gid_t group;
};

// How the modes come about: umask 022 leaves 0644 of 0666, and 077 leaves 0600. Where the file has
// the directory's group and that group may write there, read and write for the group are added,
// giving 0664 and 0660. Other users' bits follow the umask alone, so 027 also ends at 0660.
const Place places[] = {
    {"root in the office's directory", 02770, root, 022, 0664, office},
    {"root in the office's directory", 02770, root, 027, 0660, office},
    {"root in the office's directory", 02770, root, 077, 0660, office},
    {"a member in the office's directory", 02770, anna, 077, 0660, office},
    {"a member in the office's directory", 02770, anna, 022, 0664, office},
    {"a member in the office's directory", 02770, anna, 002, 0664, office},
    // Without the set-group-ID bit a file keeps the group it is given: its
    // maker's own, which is no more the office's than anyone's.
    {"root, no set-group-ID", 0770, root, 022, 0644, 0},
    {"one of the office's own group, no set-group-ID", 0770, ofOffice, 077, 0660, office},
    // A directory that its group may not write: the umask's modes.
    {"root, the group may not write", 02755, root, 022, 0644, office},
    {"root, the group may not write", 02755, root, 077, 0600, office},
};

TEST(GroupFiles, EveryFileMadeInTheOfficesDirectoryIsTheGroups) {
    if (geteuid() != 0) GTEST_SKIP() << "only root may give a directory to another group";
    const Inputs inputs;
    for (const Place& place : places) {
        SCOPED_TRACE(std::string(place.what) + ", umask " + octal(place.umask));
        // A new directory for each place, so every step makes its file afresh; a file left from
        // the row before would bring its old mode along.
        TempDir top;
        const fs::path dir = officeDirectory(top.path(), place.directory);
        for (const Creator& c : creators) {
            SCOPED_TRACE(c.name);
            ASSERT_EQ(inChild(place.desk, place.umask, [&] { return c.make(dir, inputs); }), "");
            struct stat st {};
            // The parent looks, still as root, so neither the directory's mode nor the file's can
            // get in the way of the check.
            ASSERT_EQ(stat((dir / c.name).c_str(), &st), 0);
            EXPECT_EQ(octal(st.st_mode), octal(place.mode));
            EXPECT_EQ(st.st_gid, place.group);
            EXPECT_EQ(st.st_uid, place.desk.uid);
        }
        // No temporary file stayed behind, and none shows in a listing.
        for (const auto& e : fs::directory_iterator(dir)) {
            const std::string name = e.path().filename().string();
            EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
            EXPECT_EQ(name.find(".qdl-"), std::string::npos) << name;
        }
    }
}

// What one member made under a private umask, another saves, loads, prints
// to and imports over.
TEST(GroupFiles, AnotherMemberMayWriteWhatOneMade) {
    if (geteuid() != 0) GTEST_SKIP() << "only root may give a directory to another group";
    const Inputs inputs;
    TempDir top;
    const fs::path dir = officeDirectory(top.path(), 02770);
    const std::string made = (dir / "1001.FFF").string();
    // Under umask 077 a plain new file would be 0600 and closed to the colleague. The second half
    // of the test works only if all three files were opened to the office's group.
    ASSERT_EQ(inChild(anna, 077,
                      [&] {
                          const Drives drives(dir);
                          const bool ok =
                              drives.writeNew("8806B.MMM", "\"X\",0\r\n") == FileError::none &&
                              Printer(dir / printerFileName).write("A\r\n");
                          return ok ? qdlMade(qdl::test::qdl({"import", inputs.csv.string(), made}))
                                    : "not made";
                      }),
              "");
    EXPECT_EQ(
        inChild(
            colleague, 077,
            [&] {
                // Each failure is turned into text at once and inside the child: the reason is
                // kept in that process, and a later operation could replace it.
                const Drives drives(dir);
                if (drives.read("8806B.MMM").error != FileError::none)
                    return "load: " + lastFailureReason();
                if (drives.writeAtomic("8806B.MMM", "\"Y\",0\r\n") != FileError::none)
                    return "save: " + lastFailureReason();
                if (!Printer(dir / printerFileName).write("B\r\n"))
                    return "print: " + lastFailureReason();
                return qdlMade(qdl::test::qdl({"import", "--force", inputs.csv.string(), made}));
            }),
        "");
    // The two results differ on purpose: a save replaces the whole file, while printing adds to
    // the end, so the first member's page is still there before the second's.
    EXPECT_EQ(readFile(dir / "8806B.MMM"), "\"Y\",0\r\n");
    EXPECT_EQ(readFile(dir / printerFileName), "A\r\nB\r\n");
}

TEST(GroupFiles, AFileThatIsThereKeepsItsModeAndOwner) {
    if (geteuid() != 0) GTEST_SKIP() << "only root may give a directory to another group";
    const Inputs inputs;
    TempDir top;
    const fs::path dir = officeDirectory(top.path(), 02770);
    // In this directory a new file made by root under umask 022 would be 0664 and root's. None of
    // the modes listed is 0664 and the owner is set to nobody, so a file made anew in place of the
    // old one shows up in the checks.
    struct Kept {
        const char* name;
        mode_t mode;
        bool ownerKept;
    } const kept[] = {{"8806B.MMM", 0640, true},    {printerFileName, 0600, true},
                      {"QDLCOLOR.DAT", 0604, true}, {"1001.FFF", 0600, true},
                      {"OUT.CSV", 0600, true},      {"DUE.TXT", 0640, true},
                      {"SUMS.CSV", 0660, true}};
    for (const Kept& k : kept) {
        writeFile(dir / k.name, "old");
        ASSERT_EQ(chown((dir / k.name).c_str(), nobody, nogroup), 0);
        ASSERT_EQ(chmod((dir / k.name).c_str(), k.mode), 0);
    }
    // Import gets its own command because its target is already there and it needs --force; the
    // other names reuse the steps of the creators table. A name found nowhere gives "no step",
    // which fails the comparison with "".
    const auto steps = [&](const std::string& name) -> std::string {
        if (name == "1001.FFF")
            return qdlMade(qdl::test::qdl(
                {"import", "--force", inputs.csv.string(), (dir / "1001.FFF").string()}));
        for (const Creator& c : creators)
            if (c.name == name) return c.make(dir, inputs);
        return "no step";
    };
    for (const Kept& k : kept) {
        SCOPED_TRACE(k.name);
        ASSERT_EQ(inChild(root, 022, [&] { return steps(k.name); }), "");
        // Without this a step that wrote nothing would keep mode and owner and pass. It also holds
        // for the printer, which adds its page: "old" becomes "oldPAGE" and a line end.
        EXPECT_NE(readFile(dir / k.name), "old");
        struct stat st {};
        ASSERT_EQ(stat((dir / k.name).c_str(), &st), 0);
        EXPECT_EQ(octal(st.st_mode), octal(k.mode));
        if (k.ownerKept) {
            EXPECT_EQ(st.st_uid, nobody);
            EXPECT_EQ(st.st_gid, nogroup);
        }
    }
}

// The reason of a step's failure; a step that did not fail says so.
std::string reasonOf(bool failed) {
    // The operation is written as the argument, so it has run before this line asks for the
    // reason. Asking first would give the reason of an earlier failure.
    return failed ? lastFailureReason() : "(no failure)";
}

// setUp runs in the parent as root, so it can give files away; step runs in a child as the desk.
// The reason is compared whole, and "" means that none may be given.
struct ReasonCase {
    const char* what;
    const Desk& desk;
    // Makes what fails in the directory; then the step, which gives the reason.
    std::function<void(const fs::path& dir)> setUp;
    std::function<std::string(const fs::path& dir)> step;
    std::string reason;
};

// The uid serves as the group id too. A failed ASSERT leaves only this function, so the caller
// goes on with its next line.
void aFile(const fs::path& file, uid_t uid, mode_t mode) {
    writeFile(file, "\"X\",0\r\n");
    ASSERT_EQ(chown(file.c_str(), uid, uid), 0);
    ASSERT_EQ(chmod(file.c_str(), mode), 0);
}

// The data directory "DATA" is root's, rwxr-xr-x, unless a case sets it up
// otherwise.
const ReasonCase reasonCases[] = {
    {"a read-only file of another user, saved", root,
     [](const fs::path& dir) { aFile(dir / "8806B.MMM", nobody, 0444); },
     [](const fs::path& dir) {
         // The system lets root write to a file whatever its mode, so this refusal has to come
         // from the program's own look at the owner and the write bits.
         return reasonOf(Drives(dir).writeAtomic("8806B.MMM", "x") != FileError::none);
     },
     "Permission denied: 8806B.MMM is nobody's, r--r--r--"},
    {"a read-only file of a user without a name, saved", root,
     [](const fs::path& dir) { aFile(dir / "8806B.MMM", 4242, 0444); },
     [](const fs::path& dir) {
         // Relies on the system having no user 4242; the message then shows the number in place of
         // a name.
         return reasonOf(Drives(dir).writeAtomic("8806B.MMM", "x") != FileError::none);
     },
     "Permission denied: 8806B.MMM is 4242's, r--r--r--"},
    {"another user's file that one may not write, saved", bert,
     [](const fs::path& dir) { aFile(dir / "8806B.MMM", 0, 0644); },
     [](const fs::path& dir) {
         return reasonOf(Drives(dir).writeAtomic("8806B.MMM", "x") != FileError::none);
     },
     "Permission denied: 8806B.MMM is root's, rw-r--r--"},
    {"a new file in a directory one may not write", bert, [](const fs::path&) {},
     [](const fs::path& dir) {
         // There is no file yet to name, so the message names the directory, by the last part of
         // its path only.
         return reasonOf(Drives(dir).writeNew("8807.MMM", "x") != FileError::none);
     },
     "Permission denied: DATA is root's, rwxr-xr-x"},
    {"an unreadable file, loaded", bert,
     [](const fs::path& dir) { aFile(dir / "8806B.MMM", 0, 0600); },
     [](const fs::path& dir) {
         return reasonOf(Drives(dir).read("8806B.MMM").error != FileError::none);
     },
     "Permission denied: 8806B.MMM is root's, rw-------"},
    {"a new file in an office's directory, by one not of the office", bert,
     [](const fs::path& dir) {
         ASSERT_EQ(chown(dir.c_str(), 0, office), 0);
         // Mode 02770 reads rwxrws--- in the message: the s stands in the group's execute place
         // and shows execute together with set-group-ID. Bert is neither the owner nor in the
         // group, so the last three places, all dashes, are his.
         ASSERT_EQ(chmod(dir.c_str(), 02770), 0);
     },
     [](const fs::path& dir) {
         return reasonOf(Drives(dir).writeNew("8807.MMM", "x") != FileError::none);
     },
     "Permission denied: DATA is root's, rwxrws---"},
    {"a directory where the file would be, saved", root,
     [](const fs::path& dir) { fs::create_directory(dir / "8806B.MMM"); },
     [](const fs::path& dir) {
         return reasonOf(Drives(dir).writeAtomic("8806B.MMM", "x") != FileError::none);
     },
     "Is a directory"},
    {"a removal from a directory one may not write", bert,
     [](const fs::path& dir) { aFile(dir / "8806B.MMM", nobody, 0666); },
     [](const fs::path& dir) {
         // Removing a file needs write permission on the directory, not on the file. The file is
         // 0666 and open to bert, so the one that refuses, and is named, is DATA.
         return reasonOf(Drives(dir).remove("8806B.MMM") != FileError::none);
     },
     "Permission denied: DATA is root's, rwxr-xr-x"},
    {"a removal of another user's file from a sticky directory", bert,
     [](const fs::path& dir) {
         // Everyone may write to this directory, but the sticky bit lets only the owner of the
         // file or of the directory, or root, remove an entry. So here the message names the file,
         // unlike in the case before.
         ASSERT_EQ(chmod(dir.c_str(), 01777), 0);
         aFile(dir / "8806B.MMM", 0, 0666);
     },
     [](const fs::path& dir) {
         return reasonOf(Drives(dir).remove("8806B.MMM") != FileError::none);
     },
     "Permission denied: 8806B.MMM is root's, rw-rw-rw-"},
    {"another user's printer file", bert,
     [](const fs::path& dir) { aFile(dir / printerFileName, 0, 0644); },
     [](const fs::path& dir) { return reasonOf(!Printer(dir / printerFileName).write("P")); },
     "Permission denied: PRINTER.TXT is root's, rw-r--r--"},
    {"a printer file yet to be, in a directory one may not write", bert, [](const fs::path&) {},
     [](const fs::path& dir) { return reasonOf(!Printer(dir / printerFileName).write("P")); },
     "Permission denied: DATA is root's, rwxr-xr-x"},
    // No reason of the system's: a file simply not there, a name refused. A
    // reason from before does not stay.
    {"a file not there, after a failure", bert,
     [](const fs::path& dir) { aFile(dir / "8806B.MMM", 0, 0600); },
     [](const fs::path& dir) {
         const Drives drives(dir);
         // The first read has to fail with a reason, so that there is something to clear; the
         // second then has to leave it empty. Should either end in another way, the text in
         // brackets is returned, and it cannot be taken for the expected "".
         return drives.read("8806B.MMM").error == FileError::readFailed &&
                        drives.read("NONE.MMM").error == FileError::notFound
                    ? lastFailureReason()
                    : "(not the failures expected)";
     },
     ""},
    {"a name refused, after a failure", bert,
     [](const fs::path& dir) { aFile(dir / "8806B.MMM", 0, 0600); },
     [](const fs::path& dir) {
         const Drives drives(dir);
         return drives.read("8806B.MMM").error == FileError::readFailed &&
                        drives.writeAtomic("TOO LONG.MMM", "x") == FileError::invalidName
                    ? lastFailureReason()
                    : "(not the failures expected)";
     },
     ""},
};

TEST(FailureReasons, ARefusalNamesWhatRefusedWithItsOwnerAndMode) {
    if (geteuid() != 0) GTEST_SKIP() << "only root may give files to another user";
    for (const ReasonCase& c : reasonCases) {
        SCOPED_TRACE(c.what);
        TempDir top;
        const fs::path dir = top.path() / "DATA";
        fs::create_directory(dir);
        // Set outright, since the expected messages spell out rwxr-xr-x and the umask of the test
        // run could have taken bits away.
        fs::permissions(dir, fs::perms(0755));
        c.setUp(dir);
        EXPECT_EQ(inChild(c.desk, 022, [&] { return c.step(dir); }), c.reason);
    }
}

// The system's own words, from a file system mounted read-only.
TEST(FailureReasons, OtherFailuresGiveTheSystemsOwnWords) {
    if (geteuid() != 0) GTEST_SKIP() << "only root may mount a file system read-only";
    TempDir top;
    const fs::path dir = top.path() / "DATA";
    fs::create_directory(dir);
    aFile(dir / "8806B.MMM", 0, 0644);
    aFile(dir / printerFileName, 0, 0644);
    // Read-only mounting is done in a child with mounts of its own, so it ends with that child and
    // the parent can still remove the directory. A read-only file system refuses root as well,
    // which no file mode does.
    const std::string answer = inChild(root, 022, [&]() -> std::string {
        // Each call prepares the next. Making "/" private keeps the new mounts from spreading back
        // to the system, and binding the directory to itself turns it into a mount point. Only a
        // second call can make it read-only, because a first bind ignores that flag.
        if (unshare(CLONE_NEWNS) != 0 ||
            mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount(dir.c_str(), dir.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
            mount(nullptr, dir.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
            return "skip";
        const Drives drives(dir);
        std::string reasons;
        reasons += reasonOf(drives.writeAtomic("8806B.MMM", "x") != FileError::none) + "\n";
        reasons += reasonOf(drives.writeNew("8807.MMM", "x") != FileError::none) + "\n";
        reasons += reasonOf(drives.remove("8806B.MMM") != FileError::none) + "\n";
        reasons += reasonOf(!Printer(dir / printerFileName).write("P")) + "\n";
        return reasons;
    });
    // The skip is made here in the parent; one made in the child would be lost with it.
    if (answer == "skip") GTEST_SKIP() << "no mount namespace of one's own here";
    EXPECT_EQ(answer,
              "Read-only file system\nRead-only file system\nRead-only file system\n"
              "Read-only file system\n");
    EXPECT_EQ(readFile(dir / "8806B.MMM"), "\"X\",0\r\n");
}

TEST(FailureReasons, QdlSaysWhyAFileCannotBeWritten) {
    if (geteuid() != 0) GTEST_SKIP() << "only root may give files to another user";
    const Inputs inputs;
    TempDir top;
    const fs::path dir = top.path() / "DATA";
    fs::create_directory(dir);
    fs::permissions(dir, fs::perms(0755));
    aFile(dir / "1001.FFF", nobody, 0444);
    const std::string target = (dir / "1001.FFF").string();
    // Nothing is made under this name or the next, so a refusal there can only name the directory.
    const std::string fresh = (dir / "1002.FFF").string();
    const std::string out = (dir / "OUT.CSV").string();
    struct Case {
        const char* what;
        const Desk& desk;
        std::vector<std::string> args;
        std::string err;
        int status;
    } const cases[] = {
        {"import --force onto a file one may not write",
         root,
         {"import", "--force", inputs.csv.string(), target},
         "qdl: " + target +
             ": cannot be written: Permission denied: 1001.FFF is nobody's, r--r--r--\n",
         1},
        {"import into a directory one may not write",
         bert,
         {"import", inputs.csv.string(), fresh},
         "qdl: " + fresh + ": cannot be written: Permission denied: DATA is root's, rwxr-xr-x\n",
         1},
        {"export -o into a directory one may not write",
         bert,
         {"export", "-o", out, inputs.data.string()},
         "qdl: " + out + ": cannot be written: Permission denied: DATA is root's, rwxr-xr-x\n",
         qdl::usageStatus},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Status and error text are joined into one answer, because the child returns a single
        // string: "1 qdl: " and so on. The message gives the path as typed, but the reason after
        // it only the last part.
        EXPECT_EQ(inChild(c.desk, 022,
                          [&] {
                              const qdl::test::QdlRun r = qdl::test::qdl(c.args);
                              return std::to_string(r.status) + " " + r.err;
                          }),
                  std::to_string(c.status) + " " + c.err);
    }
    // The refused import must leave the old contents whole, even though --force was given and root
    // ran it.
    EXPECT_EQ(readFile(dir / "1001.FFF"), "\"X\",0\r\n");
}

}  // namespace
}  // namespace quendal
