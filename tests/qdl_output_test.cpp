// What qdl writes, whatever the subcommand: -o through the file layer's
// atomic writer (the temporary's name, a killed qdl's temporary cleared, the
// replaced file's mode and owner), -o - as standard output, and --quote all.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

#include "qdl_run.h"

namespace quendal::qdl::test {
namespace {

namespace fs = std::filesystem;

// The names come back sorted because a directory iterator gives them in no set order, and the
// caller compares them with a fixed list.
std::vector<std::string> namesIn(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

using quendal::test::thisHost;

// Gives a process number that no longer belongs to a running process. The child leaves by _exit,
// so it neither flushes stdio buffers copied from the parent nor runs its exit handlers. The
// parent must reap it, since an unreaped child still holds its number and can still be found by a
// signal probe.
pid_t aFinishedProcess() {
    const pid_t child = fork();
    if (child == 0) _exit(0);
    waitpid(child, nullptr, 0);
    return child;
}

// A month of purchase orders and the settings of a flag department with
// one flag due, in one directory.
struct OutputFixture : ::testing::Test {
    TempDir dir;
    std::string ppp, out;
    void SetUp() override {
        ppp = (dir.path() / "8801.PPP").string();
        out = (dir.path() / "OUT.CSV").string();
        // The texts are ones a careless writer would change: digits with leading zeros, something
        // like a formula, a plus sign, an empty text and a comma. The last item of each record is
        // a bare number.
        writeFile(ppp, dataFile({"\"00123\",\"1/2\",\"=SUM(A1:A9)\",\"+1\",\"\",\"A, B\",5",
                                 "\"007\",\"\",\"\",\"\",\"\",\"\",0.5"}));
        std::string settings =
            "15,1,15,1,15,4,15,1,\"1001\",\"C\"\r\n\"  FLAGS             \",\"FFF\"\r\n";
        // The loop adds 19 filler entries, so with the FLAGS entry before them the settings list
        // 20.
        for (int d = 2; d <= 20; ++d) settings += "\"  ----------------- \",\"*\"\r\n";
        writeFile(dir.path() / "QDLCOLOR.DAT", settings);
        // The record's number, 230101, is what due reports as 2023-01-01. The tests ask with
        // --date 2025-01-01, so this flag is past due and there is a row to write.
        writeFile(dir.path() / "1001.FFF",
                  dataFile({"\"230110\",\"00123\",\"\",\"\",\"\",\"\",230101"}));
    }
    // Each subcommand that writes -o, writing target.
    std::vector<std::vector<std::string>> writers(const std::string& target) const {
        // Index 2 is used by the tests: it labels the trace, and DashIsStandardOutput finds the
        // database case by args[2] being "sqlite". Keep the format there when changing a row. The
        // sqlite row needs --force because several tests run the writers one after another on the
        // same target, and a database export refuses a file that exists.
        return {{"export", "-o", target, ppp},
                {"export", "-f", "jsonl", "-o", target, ppp},
                {"export", "-f", "sqlite", "--force", "-o", target, ppp},
                {"sql", "-f", "csv", "-o", target, "select t1 from records", ppp},
                {"due", "--date", "2025-01-01", "-o", target, dir.path().string()}};
    }
};

TEST_F(OutputFixture, AReplacedFileKeepsItsModeAndItsOwner) {
    // Only root may give a file to another user, so the owner is checked only in a root run; the
    // mode is checked in both.
    const bool root = geteuid() == 0;
    for (const auto& args : writers(out)) {
        SCOPED_TRACE(args[0] + " " + args[2]);
        // Each round starts from a fresh old file, so that the mode and owner seen afterwards come
        // from this writer's replacement and not from the round before.
        writeFile(out, "old");
        ASSERT_EQ(chmod(out.c_str(), 0640), 0);
        if (root) {
            ASSERT_EQ(chown(out.c_str(), 65534, 65534), 0);
        }
        const QdlRun r = qdl(args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_NE(readFile(out), "old");
        struct stat st {};
        ASSERT_EQ(stat(out.c_str(), &st), 0);
        // The mask drops the file type bits of st_mode and keeps the permission, set-id and sticky
        // bits.
        EXPECT_EQ(st.st_mode & 07777, 0640u);
        if (root) {
            EXPECT_EQ(st.st_uid, 65534u);
            EXPECT_EQ(st.st_gid, 65534u);
        }
    }
}

TEST_F(OutputFixture, TheTemporaryFileIsNamedWithHostAndProcess) {
    // The process number is this test's own, because qdl() calls runQdl in the same process. On
    // host box with process 4321 the name must begin ".OUT.CSV.box.4321."; what stands between
    // that and ".tmp" is left open.
    const std::string form = ".OUT.CSV." + thisHost() + "." + std::to_string(getpid()) + ".";
    for (const auto& args : writers(out)) {
        SCOPED_TRACE(args[0] + " " + args[2]);
        // The watch is set before qdl runs, since the temporary is gone by the time qdl returns.
        // Events wait in the queue until read, and the non-blocking descriptor makes the read loop
        // end once the queue is empty instead of hanging.
        const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        // Only creations are watched. A rename onto OUT.CSV is reported as a move, so the finished
        // file does not count and one writer gives one event.
        inotify_add_watch(watch, dir.path().c_str(), IN_CREATE);
        EXPECT_EQ(qdl(args).status, 0);
        std::vector<std::string> created;
        alignas(inotify_event) char buf[8192];
        for (ssize_t n; (n = read(watch, buf, sizeof buf)) > 0;)
            for (char* p = buf; p < buf + n;) {
                // Events vary in length: a fixed head, then len bytes holding the name padded with
                // NULs. The name is therefore taken as a C string, and the step to the next event
                // is the head plus len.
                const auto* e = reinterpret_cast<const inotify_event*>(p);
                if (e->len) created.emplace_back(e->name);
                p += sizeof(inotify_event) + e->len;
            }
        close(watch);
        ASSERT_EQ(created.size(), 1u) << created.front();
        EXPECT_TRUE(created[0].starts_with(form) && created[0].ends_with(".tmp")) << created[0];
    }
}

TEST_F(OutputFixture, TheNextWriteClearsTheTemporaryFileOfAKilledQdl) {
    const std::string dead =
        ".OUT.CSV." + thisHost() + "." + std::to_string(aFinishedProcess()) + ".0.tmp";
    // The parent of the test is still running, so a temporary bearing its number stands for a
    // write in progress by another process.
    const std::string going = ".OUT.CSV." + thisHost() + "." + std::to_string(getppid()) + ".0.tmp";
    const std::string earlier = ".OUT.CSV.qdl-Ab12Cd";  // the form of earlier versions
    for (const auto& args : writers(out)) {
        SCOPED_TRACE(args[0] + " " + args[2]);
        for (const std::string& name : {dead, going, earlier}) writeFile(dir.path() / name, "half");
        // This name carries no process number to look up, so the test makes the file old instead,
        // two hours back.
        fs::last_write_time(dir.path() / earlier,
                            fs::file_time_type::clock::now() - std::chrono::hours(2));
        EXPECT_EQ(qdl(args).status, 0);
        EXPECT_FALSE(fs::exists(dir.path() / dead));
        EXPECT_FALSE(fs::exists(dir.path() / earlier));
        EXPECT_TRUE(fs::exists(dir.path() / going)) << "a write going on";
        // The surviving temporary is removed by hand; otherwise the closing list of names would
        // hold it as well as the files qdl leaves.
        fs::remove(dir.path() / going);
    }
    EXPECT_EQ(namesIn(dir.path()),
              (std::vector<std::string>{"1001.FFF", "8801.PPP", "OUT.CSV", "QDLCOLOR.DAT"}));
}

TEST_F(OutputFixture, DashIsStandardOutput) {
    // A writer that took "-" for a file name would make it in the current directory. Working
    // inside the temporary directory lets the test see such a file. The directory belongs to the
    // whole process, so it is put back at the end.
    const fs::path before = fs::current_path();
    fs::current_path(dir.path());
    for (const auto& args : writers("-")) {
        SCOPED_TRACE(args[0] + " " + args[2]);
        std::vector<std::string> plain;
        // Builds the same command without -o and its value: {"export", "-o", "-", ppp} becomes
        // {"export", ppp}. The inner ++i steps over the value, the loop's own over the option.
        for (std::size_t i = 0; i < args.size(); ++i)
            if (args[i] == "-o")
                ++i;
            else
                plain.push_back(args[i]);
        const QdlRun dash = qdl(args);
        if (args[2] == "sqlite") {  // a database needs a file
            EXPECT_EQ(dash.status, 2);
            EXPECT_EQ(dash.err,
                      "qdl: export: --format sqlite writes a file; give --output FILE.db\n");
            continue;
        }
        EXPECT_EQ(dash.status, 0) << dash.err;
        EXPECT_EQ(dash.out, qdl(plain).out);
        EXPECT_NE(dash.out, "");
    }
    // Quiet is quiet on standard output, whether named so or not.
    EXPECT_EQ(qdl({"due", "--quiet", "--date", "2025-01-01", "-o", "-", "."}).out, "");
    // This has to come before the next export, which makes a file of exactly that name through
    // "./-".
    EXPECT_FALSE(fs::exists("-"));
    // A file named - is ./-.
    EXPECT_EQ(qdl({"export", "-o", "./-", ppp}).out, "");
    EXPECT_EQ(readFile(dir.path() / "-"), qdl({"export", ppp}).out);
    fs::current_path(before);
}

TEST_F(OutputFixture, QuoteAllQuotesEveryTextAndNoNumber) {
    struct Case {
        std::vector<std::string> args;
        std::string out;
    };
    // The file column holds the path as it was given, so it is a text and gets quotes under
    // --quote all. In the minimal case the same path is expected bare.
    const std::string file = "\"" + ppp + "\"";
    // What counts as a number goes by type, not by looks: the text "00123" is quoted and the
    // number 5 is not. A NULL in sql stays bare and empty, which tells it from an empty text,
    // written "". In the due row the date is quoted, while the record number 1 and 230101 are
    // bare.
    const Case cases[] = {
        {{"export", "--quote", "all", "--lf", ppp},
         "\"file\",\"record\",\"F1\",\"F2\",\"F3\",\"F4\",\"F5\",\"F6\",\"DUE\"\n" + file +
             ",1,\"00123\",\"1/2\",\"=SUM(A1:A9)\",\"+1\",\"\",\"A, B\",5\n" + file +
             ",2,\"007\",\"\",\"\",\"\",\"\",\"\",0.5\n"},
        {{"export", "--quote=minimal", "--lf", ppp},
         "file,record,F1,F2,F3,F4,F5,F6,DUE\n" + ppp + ",1,00123,1/2,=SUM(A1:A9),+1,,\"A, B\",5\n" +
             ppp + ",2,007,,,,,,0.5\n"},
        {{"sql", "-f", "csv", "--quote", "all",
          "select t1, number, null as n, 'x' as x from records", ppp},
         "\"t1\",\"number\",\"n\",\"x\"\r\n\"00123\",5,,\"x\"\r\n\"007\",0.5,,\"x\"\r\n"},
        {{"due", "-f", "csv", "--quote", "all", "--no-header", "--date", "2025-01-01",
          dir.path().string()},
         "\"1001.FFF\",1,\"2023-01-01\",230101,\"230110\",\"00123\",\"\",\"\",\"\",\"\"\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        const QdlRun r = qdl(c.args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, c.out);
    }
}

TEST(QdlQuote, AnythingButMinimalOrAllAndAnyFormButCsvAreRefused) {
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    // The operands name files the test never makes, yet the expected words are about the option,
    // so the option is judged before a file is looked for.
    const Case cases[] = {
        {{"export", "--quote", "some", "X"}, "qdl: --quote takes minimal or all, not 'some'\n"},
        {{"sql", "--quote=", "select 1"}, "qdl: --quote takes minimal or all, not ''\n"},
        {{"export", "-f", "json", "--quote", "all", "X"},
         "qdl: export: --quote all goes with csv only\n"},
        {{"sql", "--quote", "all", "select 1"}, "qdl: sql: --quote all goes with csv only\n"},
        {{"due", "-f", "tsv", "--quote", "all"}, "qdl: due: --quote all goes with csv only\n"},
        {{"import", "--quote", "all", "a.csv", "1001.FFF"},
         "qdl: import takes no option '--quote'\n"},
    };
    for (const Case& c : cases) {
        const QdlRun r = qdl(c.args);
        EXPECT_EQ(r.status, 2);
        // Only the first line is compared. Without a line break in err, npos + 1 wraps to 0 and
        // the result is empty, which matches no case here.
        EXPECT_EQ(r.err.substr(0, r.err.find('\n') + 1), c.err);
        EXPECT_EQ(r.out, "");
    }
    // minimal with any form is the default, and refused nowhere.
    EXPECT_EQ(qdl({"sql", "-f", "json", "--quote", "minimal", "select 1 as a"}).out,
              "[\n  {\"a\": 1}\n]\n");
}

TEST(QdlFormats, TheTableListsEachSubcommandsFormsAndRefusesOthers) {
    struct Case {
        const char* command;
        const char* forms;  // as --list-formats gives them
        // Null for check, which lists no forms; the loop then skips the refusal.
        const char* refusal;
    } const cases[] = {
        {"export", "csv\njson\njsonl\nsqlite\n", "(csv, json, jsonl or sqlite)"},
        {"due", "text\ntsv\ncsv\njson\n", "(text, tsv, csv or json)"},
        {"sql", "text\ntsv\ncsv\njson\njsonl\n", "(text, tsv, csv, json or jsonl)"},
        {"import", "csv\n", "(import reads csv)"},
        {"check", "", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        const QdlRun list = qdl({"--list-formats", c.command});
        EXPECT_EQ(list.status, 0);
        EXPECT_EQ(list.out, c.forms);
        if (!c.refusal) continue;
        // Two operands are given whatever the command, so that import, too, gets as far as its
        // format and the complaint is about xml.
        const QdlRun r = qdl({c.command, "-f", "xml", "a", "b"});
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err,
                  std::string("qdl: ") + c.command + ": unknown format 'xml' " + c.refusal + "\n");
    }
    EXPECT_EQ(qdl({"--list-formats", "nothing"}).status, 2);
    // jsonl, which sql always wrote, is one of its forms by name now.
    EXPECT_EQ(qdl({"sql", "-f", "jsonl", "select 1 as a union all select 2"}).out,
              "{\"a\": 1}\n{\"a\": 2}\n");
}

}  // namespace
}  // namespace quendal::qdl::test
