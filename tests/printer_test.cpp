#include "store/printer.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <functional>
#include <thread>
#include <vector>

#include "harness.h"

namespace quendal {
namespace {

using test::readFile;
using test::TempDir;

// fn's answer, got in a child process that a watchdog kills after `seconds`:
// a step that hangs fails the test instead of stopping the run.
::testing::AssertionResult inChildWithin(unsigned seconds, const std::function<bool()>& fn) {
    const pid_t child = fork();
    if (child < 0) return ::testing::AssertionFailure() << "no child process";
    if (child == 0) {
        std::signal(SIGALRM, SIG_DFL);
        alarm(seconds);
        _exit(fn() ? 0 : 1);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child)
        return ::testing::AssertionFailure() << "lost the child";
    if (WIFSIGNALED(status))
        return ::testing::AssertionFailure() << "still waiting after " << seconds << " s";
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return ::testing::AssertionFailure();
    return ::testing::AssertionSuccess();
}

TEST(Printer, AppendsEveryByteToThePrinterFile) {
    TempDir dir;
    const auto file = dir.path() / printerFileName;
    const Printer printer(file);
    ASSERT_TRUE(printer.write("LINE\r\n"));
    ASSERT_TRUE(feedOneLine(printer));
    ASSERT_TRUE(feedOnePage(printer));
    ASSERT_TRUE(printer.write(std::string("\0\xcd", 2)));
    EXPECT_EQ(readFile(file),
              "LINE\r\n \r\n" + std::string(65, '\n') + "\r\n" + std::string("\0\xcd", 2));
}

TEST(Printer, AFileThatCannotBeWrittenIsAFailure) {
    TempDir dir;
    EXPECT_FALSE(Printer(dir.path() / "NO-SUCH-DIR" / printerFileName).write("X"));
    EXPECT_FALSE(feedOnePage(Printer(dir.path())));  // a directory
    EXPECT_TRUE(Printer(dir.path() / "P.TXT").write(""));
}

TEST(Printer, FollowsOnlyALinkOfItsUserOrOfItsDirectorysOwner) {
    if (geteuid() != 0) GTEST_SKIP() << "only root may give a link to another user";
    // Who owns PRINTER.TXT as a link and its directory, as root: 65534 is
    // "nobody", another user.
    struct Case {
        uid_t link;
        uid_t directory;
        bool followed;
    } cases[] = {{0, 0, true}, {65534, 0, false}, {65534, 65534, true}, {0, 65534, true}};
    TempDir dir;
    const auto victim = dir.path() / "victim.txt";
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.link) + " in " + std::to_string(c.directory));
        const auto data =
            dir.path() / ("d" + std::to_string(c.link) + "-" + std::to_string(c.directory));
        std::filesystem::create_directory(data);
        ASSERT_EQ(chown(data.c_str(), c.directory, c.directory), 0);
        test::writeFile(victim, "mine");
        std::filesystem::create_symlink(victim, data / printerFileName);
        ASSERT_EQ(lchown((data / printerFileName).c_str(), c.link, c.link), 0);
        EXPECT_EQ(Printer(data / printerFileName).write("PAGE\r\n"), c.followed);
        EXPECT_EQ(readFile(victim), c.followed ? "minePAGE\r\n" : "mine");
    }
}

TEST(Printer, OnesOwnLinkThroughAnotherUsersLinkIsRefused) {
    if (geteuid() != 0) GTEST_SKIP() << "only root may give a link to another user";
    // nobody's directory holds its link m to a directory of one's own.
    TempDir dir;
    const auto home = dir.path() / "home";
    const auto theirs = dir.path() / "theirs";
    std::filesystem::create_directory(home);
    std::filesystem::create_directory(theirs);
    ASSERT_EQ(chown(theirs.c_str(), 65534, 65534), 0);
    std::filesystem::create_symlink(home, theirs / "m");
    ASSERT_EQ(lchown((theirs / "m").c_str(), 65534, 65534), 0);
    test::writeFile(home / "kept.txt", "mine");
    std::filesystem::create_symlink(theirs / "m" / "kept.txt", dir.path() / printerFileName);
    std::filesystem::create_symlink("theirs/m/new.txt", dir.path() / "P.TXT");
    EXPECT_FALSE(Printer(dir.path() / printerFileName).write("PAGE\r\n"));
    EXPECT_FALSE(Printer(dir.path() / "P.TXT").write("PAGE\r\n"));
    EXPECT_EQ(readFile(home / "kept.txt"), "mine");
    EXPECT_FALSE(std::filesystem::exists(home / "new.txt"));
}

// Another user who may write the data directory (0777: rename over any name)
// swaps PRINTER.TXT, one's own link to a file of one's own (by a chain of
// one's own links, which leaves a swap the more time), with a link of theirs
// to a file in a directory only root may write, as fast as it can, while the
// program prints: each printout goes to the checked file or fails, and no
// file appears anywhere else.
TEST(Printer, ALinkSwappedInWhilePrintingLeadsNowhere) {
    if (geteuid() != 0) GTEST_SKIP() << "only root may give a link to another user";
    TempDir dir;
    const auto data = dir.path() / "data";
    const auto allowed = dir.path() / "allowed";
    const auto secret = dir.path() / "secret";
    for (const auto& d : {data, allowed, secret}) std::filesystem::create_directory(d);
    std::filesystem::permissions(data, std::filesystem::perms(0777));
    std::filesystem::permissions(secret, std::filesystem::perms(0700));
    const auto file = data / printerFileName;
    const auto swap = data / "SWAP.TXT";
    std::filesystem::create_symlink(allowed / "L0", file);
    for (int i = 0; i < 38; ++i)
        std::filesystem::create_symlink(i < 37 ? "L" + std::to_string(i + 1) : "prints.txt",
                                        allowed / ("L" + std::to_string(i)));
    std::filesystem::create_symlink(secret / "made.txt", swap);
    ASSERT_EQ(lchown(swap.c_str(), 65534, 65534), 0);

    // The swaps so far, counted where both processes see them: each printout
    // waits for the next swap, so that the two go on side by side.
    void* shared = mmap(nullptr, sizeof(std::atomic<long>), PROT_READ | PROT_WRITE,
                        MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(shared, MAP_FAILED);
    auto* swaps = new (shared) std::atomic<long>(0);
    const pid_t swapper = fork();
    ASSERT_GE(swapper, 0);
    if (swapper == 0) {
        if (setgroups(0, nullptr) != 0 || setresgid(65534, 65534, 65534) != 0 ||
            setresuid(65534, 65534, 65534) != 0)
            _exit(2);
        for (;;) {
            if (::renameat2(AT_FDCWD, file.c_str(), AT_FDCWD, swap.c_str(), RENAME_EXCHANGE) != 0)
                _exit(3);
            ++*swaps;
        }
    }
    const auto swapped = [&](long since) {
        for (int i = 0; i < 1000000; ++i) {
            if (*swaps > since) return true;
            sched_yield();
        }
        return false;
    };

    const Printer printer(file);
    int printed = 0;
    bool swapping = true;
    for (int i = 0; i < 300 && swapping; ++i) {
        swapping = swapped(*swaps);
        printed += printer.write("\n") ? 1 : 0;
    }
    kill(swapper, SIGKILL);
    int status = 0;
    waitpid(swapper, &status, 0);
    munmap(shared, sizeof(std::atomic<long>));
    EXPECT_TRUE(swapping && WIFSIGNALED(status)) << "the other user stopped swapping";

    EXPECT_TRUE(std::filesystem::is_empty(secret));
    EXPECT_EQ(readFile(allowed / "prints.txt"), std::string(std::size_t(printed), '\n'));
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(data))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{printerFileName, "SWAP.TXT"}));
}

TEST(Printer, OnesOwnLinkLeadsToADeviceOrToAFileYetToBe) {
    TempDir dir;
    std::filesystem::create_symlink("/dev/null", dir.path() / printerFileName);
    EXPECT_TRUE(Printer(dir.path() / printerFileName).write("PAGE"));
    std::filesystem::create_directory(dir.path() / "out");
    std::filesystem::create_symlink("out/prints.txt", dir.path() / "P.TXT");
    EXPECT_TRUE(Printer(dir.path() / "P.TXT").write("PAGE"));
    EXPECT_EQ(readFile(dir.path() / "out" / "prints.txt"), "PAGE");
    // One that leads round in a loop opens nothing.
    std::filesystem::create_symlink("LOOP.TXT", dir.path() / "LOOP.TXT");
    EXPECT_FALSE(Printer(dir.path() / "LOOP.TXT").write("PAGE"));
}

TEST(Printer, AFifoThatNobodyReadsFailsAtOnce) {
    TempDir dir;
    ASSERT_EQ(mkfifo((dir.path() / printerFileName).c_str(), 0600), 0);
    std::filesystem::create_symlink(printerFileName, dir.path() / "LINK.TXT");  // one's own
    for (const char* name : {printerFileName, "LINK.TXT"}) {
        SCOPED_TRACE(name);
        const Printer printer(dir.path() / name);
        EXPECT_TRUE(
            inChildWithin(5, [&] { return !printer.write("PAGE\r\n") && !feedOneLine(printer); }));
    }
    EXPECT_TRUE(std::filesystem::is_fifo(dir.path() / printerFileName));
}

// More than a pipe holds, to a reader that takes it a little at a time: the
// writes wait for it, and every byte arrives in order.
TEST(Printer, AFifoWithASlowReaderGetsEveryByte) {
    TempDir dir;
    const auto fifo = dir.path() / printerFileName;
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string bytes(200 * 1024, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = char(i * 7 % 251);
    EXPECT_TRUE(inChildWithin(30, [&] {
        const int in = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
        if (in < 0 || ::fcntl(in, F_SETFL, 0) != 0) return false;
        std::string got;
        std::atomic<bool> done = false;
        std::thread reader([&] {
            char buf[4096];
            usleep(20000);  // the pipe fills first
            while (got.size() < bytes.size()) {
                usleep(500);
                // Nothing (no writer yet, or no more) ends it only once the
                // write has come back.
                const ssize_t n = ::read(in, buf, sizeof buf);
                if (n > 0)
                    got.append(buf, std::size_t(n));
                else if (done)
                    return;
            }
        });
        const bool written = Printer(fifo).write(bytes);
        done = true;
        reader.join();
        return written && got == bytes;
    }));
}

}  // namespace
}  // namespace quendal
