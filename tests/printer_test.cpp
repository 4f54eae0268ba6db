#include "print/printer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "harness.h"

namespace quendal {
namespace {

using test::readFile;
using test::TempDir;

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

}  // namespace
}  // namespace quendal
