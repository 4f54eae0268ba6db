// The data files that export, check and sql take: one file is taken once,
// whether it is named again by the same name or reached by another (a path
// spelled otherwise, a symbolic or a hard link).
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <sstream>

#include "qdl/load.h"
#include "qdl_run.h"

namespace quendal::qdl::test {
namespace {

namespace fs = std::filesystem;

// The number of records in a database that export -f sqlite wrote.
int recordsIn(const fs::path& db) {
    // The count stays -1 unless the open, the prepare and the step all succeed, so a missing or
    // malformed database can't pass for one with no records.
    sqlite3* handle = nullptr;
    sqlite3_stmt* s = nullptr;
    int count = -1;
    if (sqlite3_open_v2(db.c_str(), &handle, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(handle, "select count(*) from records", -1, &s, nullptr) == SQLITE_OK &&
        sqlite3_step(s) == SQLITE_ROW)
        count = sqlite3_column_int(s, 0);
    // Finalize comes before close, since sqlite3_close refuses a connection that still has
    // statements. Both calls accept the null pointers left when an earlier step failed, and a
    // handle must be closed even after a failed open.
    sqlite3_finalize(s);
    sqlite3_close(handle);
    return count;
}

// Runs export, check and sql over the same operand lists and compares status, output and notices
// exactly. Rows and faults go to standard output and the notices to standard error, so each is
// checked apart from the other.
TEST(QdlOperands, AFileNamedTwiceByAnyNameIsReadOnce) {
    TempDir dir;
    const fs::path file = dir.path() / "8801.PPP";
    // A fault that check reports, so that a second reading would show.
    const std::string names = "\"F1\",\"F2\",\"F3\",\"F4\",\"F5\",\"F6\",\"\"", tooLong(70, 'N');
    writeFile(file,
              dataFile({"\"A\",\"\",\"\",\"\",\"\",\"\",1", "\"B\",\"\",\"\",\"\",\"\",\"\",2"},
                       names, tooLong));
    writeFile(dir.path() / "8802.PPP",
              dataFile({"\"C\",\"\",\"\",\"\",\"\",\"\",3"}, names, tooLong));
    // The directory has to exist for "sub/.." to resolve when the roundabout path is opened.
    fs::create_directory(dir.path() / "sub");
    fs::create_symlink(file, dir.path() / "LINK.PPP");
    fs::create_hard_link(file, dir.path() / "HARD.PPP");
    const std::string name = file.string(), other = (dir.path() / "8802.PPP").string();
    // Joining with / does not normalise, so "." here and ".." below stay in the string and give
    // names that differ as text but lead to one file.
    const std::string dotted = (dir.path() / "." / "8801.PPP").string();
    const std::string roundabout = (dir.path() / "sub" / ".." / "8801.PPP").string();
    const std::string link = (dir.path() / "LINK.PPP").string();
    const std::string hard = (dir.path() / "HARD.PPP").string();
    // The notice gives the later name first and then the name the file was first taken by, which
    // is 8801.PPP's plain path in each case below.
    const auto same = [&](const std::string& again) {
        return "qdl: " + again + ": the same file as " + name + "; read once\n";
    };
    const std::string twice = "qdl: " + name + ": given more than once; read once\n";

    struct Case {
        std::vector<std::string> files;
        std::string err;
    };
    // Each list starts with the plain name and holds 8802.PPP, so one expected output per
    // subcommand serves them all. In the last list the link is told at its first coming, the name
    // when it returns, and the later links add nothing.
    const Case cases[] = {
        {{name, other}, ""},
        {{name, name, other, name}, twice},
        {{name, dotted, other, roundabout}, same(dotted) + same(roundabout)},
        {{name, link, hard, other}, same(link) + same(hard)},
        // Each name is told once, however often it comes.
        {{name, link, other, link, name, link}, same(link) + twice},
    };
    // What each subcommand gives when it reads 8801.PPP once, and 8802.PPP.
    const std::string csvOnce = "file,record,F1,F2,F3,F4,F5,F6," + std::string(70, 'N') + "\n" +
                                name + ",1,A,,,,,,1\n" + name + ",2,B,,,,,,2\n" + other +
                                ",1,C,,,,,,3\n";
    // The two files have the same overlong name, so a second reading of 8801.PPP would show as a
    // third line.
    const std::string checkOnce =
        name + ": field name 7: 70 characters, more than the 69 the program takes\n" + other +
        ": field name 7: 70 characters, more than the 69 the program takes\n";
    // Two files and 2 + 1 records; reading 8801.PPP twice would give at least five records.
    const std::string sqlOnce = "files,records\n2,3\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.err);
        std::vector<std::string> exportArgs = {"export", "--lf"}, checkArgs = {"check"},
                                 sqlArgs = {"sql", "-f", "csv", "--lf",
                                            "select (select count(*) from files) as files, "
                                            "(select count(*) from records) as records"};
        for (const std::string& f : c.files) {
            exportArgs.push_back(f);
            checkArgs.push_back(f);
            sqlArgs.push_back(f);
        }
        QdlRun r = qdl(exportArgs);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, csvOnce);
        EXPECT_EQ(r.err, c.err);

        r = qdl(checkArgs);
        // The overlong field name makes check return 1, while export and sql take the same files
        // with status 0.
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, checkOnce);
        EXPECT_EQ(r.err, c.err);

        r = qdl(sqlArgs);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, sqlOnce);
        EXPECT_EQ(r.err, c.err);

        const fs::path db = dir.path() / "out.db";
        // The options go in right after the subcommand, ahead of --lf and the files. The database
        // path is the same for each case, so from the second case on the file is already there,
        // hence --force.
        exportArgs.insert(exportArgs.begin() + 1, {"-f", "sqlite", "--force", "-o", db.string()});
        r = qdl(exportArgs);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(recordsIn(db), 3);
        EXPECT_EQ(r.err, c.err);
    }
}

// A file that does not load is told once too; standard input is known by its
// name, "-", alone.
TEST(QdlOperands, AFileThatDoesNotLoadIsToldOnceAndStandardInputByItsName) {
    TempDir dir;
    const fs::path file = dir.path() / "8801.PPP";
    // Four items and then the end of the file, so the header breaks off before item 5.
    writeFile(file, "\"DUE\",3,\"T\",7\r\n");
    const std::string name = file.string(), dotted = (dir.path() / "." / "8801.PPP").string();
    const std::string problem = "the file ends inside the header, before item 5\n";
    const std::string again = "qdl: " + dotted + ": the same file as " + name + "; read once\n";
    for (const char* command : {"export", "sql"}) {
        SCOPED_TRACE(command);
        std::vector<std::string> args = {command, name, dotted};
        // The query has to stand between the subcommand and the files.
        if (args[0] == "sql") args.insert(args.begin() + 1, "select count(*) as n from files");
        const QdlRun r = qdl(args);
        EXPECT_EQ(r.status, 1);
        // The problem comes before the notice: the first name is tried and fails, and the second
        // is still recognised as the same file and not tried again.
        EXPECT_EQ(r.err, "qdl: " + name + ": " + problem + again);
    }
    const QdlRun checked = qdl({"check", name, dotted});
    EXPECT_EQ(checked.status, 1);
    // For check the problem is part of its report on standard output, so only the notice is left
    // on standard error.
    EXPECT_EQ(checked.out, name + ": " + problem);
    EXPECT_EQ(checked.err, again);

    const std::string input = dataFile({"\"A\",\"\",\"\",\"\",\"\",\"\",1"});
    const QdlRun twice = qdl({"export", "--lf", "-", "-"}, input);
    EXPECT_EQ(twice.status, 0);
    EXPECT_EQ(twice.err, "qdl: -: given more than once; read once\n");
    EXPECT_EQ(twice.out, "file,record,F1,F2,F3,F4,F5,F6,DUE\n-,1,A,,,,,,1\n");
}

// OperandsOnce by position (operands known beforehand, names not copied) and
// by name (names met one at a time, copied end to end): the same answers and
// the same notices, each after beforeNotice.
struct Given {
    std::string name;
    FileId id;
    bool newName, newFile;  // newFile only asked when newName
};

// Returns the notices and appends the answers: one for a name met before, two for a new name, as
// the file is asked about only then.
std::string byPosition(const std::vector<Given>& given, std::vector<bool>& answers) {
    std::vector<std::string> operands;
    for (const Given& g : given) operands.push_back(g.name);
    std::ostringstream err;
    // The operands are declared before this object and so outlive it, which matters because the
    // names are not copied. The callback writes "|" to the same stream, so the text shows that it
    // ran before each notice and not otherwise.
    OperandsOnce once(err, operands, [&] { err << "|"; });
    for (std::size_t at = 0; at < given.size(); ++at) {
        answers.push_back(once.newNameAt(at));
        if (answers.back()) answers.push_back(once.newFileAt(at, given[at].id));
    }
    return err.str();
}

std::string byName(const std::vector<Given>& given, std::vector<bool>& answers) {
    std::ostringstream err;
    OperandsOnce once(err, [&] { err << "|"; });
    for (const Given& g : given) {
        answers.push_back(once.newName(g.name));
        if (answers.back()) answers.push_back(once.newFile(g.name, g.id));
    }
    return err.str();
}

TEST(QdlOperands, TakenByPositionOrByNameTheyAreToldAlike) {
    const FileId a{1, 10}, b{1, 11}, otherDevice{2, 10}, none{};
    struct Case {
        const char* what;
        std::vector<Given> given;
        std::string err;
    };
    // In the fourth case q is told as p's file when first met, so its repeat is silent; p is told
    // at its first repeat and not at its second.
    const Case cases[] = {
        {"names that begin alike are other names",
         {{"8801.M", a, true, true}, {"8801.MM", b, true, true}, {"8801.M", a, false, false}},
         "|qdl: 8801.M: given more than once; read once\n"},
        {"the same inode on another device is another file",
         {{"x", a, true, true}, {"y", otherDevice, true, true}, {"z", a, true, false}},
         "|qdl: z: the same file as x; read once\n"},
        {"a file of no identity (standard input, one not read) is known by its name alone",
         {{"-", none, true, true}, {"gone", none, true, true}, {"-", none, false, false}},
         "|qdl: -: given more than once; read once\n"},
        {"each name told once, whichever way it came again",
         {{"p", a, true, true},
          {"q", a, true, false},
          {"q", a, false, false},
          {"p", a, false, false},
          {"p", a, false, false}},
         "|qdl: q: the same file as p; read once\n|qdl: p: given more than once; read once\n"},
        {"names shown as on a terminal",
         {{"\x1b[2J", a, true, true}, {"b\x1b", a, true, false}},
         "|qdl: b^[: the same file as ^[[2J; read once\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<bool> expected;
        // Built in the order the two helpers append, leaving out the file answer for a repeated
        // name, so the vectors match in length as well as in value.
        for (const Given& g : c.given) {
            expected.push_back(g.newName);
            if (g.newName) expected.push_back(g.newFile);
        }
        std::vector<bool> positional, named;
        EXPECT_EQ(byPosition(c.given, positional), c.err);
        EXPECT_EQ(positional, expected);
        EXPECT_EQ(byName(c.given, named), c.err);
        EXPECT_EQ(named, expected);
    }
}

// Thousands of operands, past every growth of the tables: each name and
// each file still found again (the same inodes on seven devices, each pair
// one file), and the first of a name found by it.
TEST(QdlOperands, ManyOperandsAreEachFoundAgain) {
    constexpr std::uint64_t files = 5000;
    // Distinct numbers give distinct pairs: 0 is {1, 1}, 6 is {7, 1} and 7 is {1, 2}. Adding 1
    // keeps both parts from zero, so no pair equals the empty FileId that stands for no identity.
    const auto idOf = [](std::uint64_t i) { return FileId{dev_t(i % 7 + 1), ino_t(i / 7 + 1)}; };
    std::vector<Given> given;
    // These come first, so the name "i" sits at position i and both loops below meet only files
    // already taken.
    for (std::uint64_t i = 0; i < files; ++i)
        given.push_back({std::to_string(i), idOf(i), true, true});
    // Repeats 715 names, 0 to 4998, each once more, so each gives one notice.
    for (std::uint64_t i = 0; i < files; i += 7)
        given.push_back({std::to_string(i), idOf(i), false, false});
    // Gives 455 files, 3 to 4997, a new name with a known identity.
    for (std::uint64_t i = 3; i < files; i += 11)
        given.push_back({"./" + std::to_string(i), idOf(i), true, false});
    std::vector<bool> expected;
    for (const Given& g : given) {
        expected.push_back(g.newName);
        if (g.newName) expected.push_back(g.newFile);
    }
    std::vector<bool> positional, named;
    const std::string err = byPosition(given, positional);
    EXPECT_EQ(positional, expected);
    // The text from the first form is the expected text for the second; the checks below then hold
    // that text to its count and one sample.
    EXPECT_EQ(byName(given, named), err);
    EXPECT_EQ(named, expected);
    // One line per notice, with both divisions rounded up: 5006 / 7 = 715 and 5007 / 11 = 455, or
    // 1170 in all.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), (files + 6) / 7 + (files - 3 + 10) / 11);
    EXPECT_NE(err.find("qdl: ./4997: the same file as 4997; read once\n"), std::string::npos);

    std::vector<std::string> operands;
    for (const Given& g : given) operands.push_back(g.name);
    std::ostringstream quiet;
    // Lookup by name needs no earlier newNameAt calls; the object is const and has only been given
    // its operands.
    const OperandsOnce once(quiet, operands);
    // "4998" also stands at 5714 as a repeat, and the first position is the one returned.
    EXPECT_EQ(once.firstNamed("4998"), 4998u);
    // "./3" opens the third group, after 5000 names and 715 repeats, at 5715.
    EXPECT_EQ(once.firstNamed("./3"), files + (files + 6) / 7);
    // The names stop at 4999, so this one and the empty name are not found.
    EXPECT_EQ(once.firstNamed("5000"), OperandsOnce::none);
    EXPECT_EQ(once.firstNamed(""), OperandsOnce::none);
}

}  // namespace
}  // namespace quendal::qdl::test
