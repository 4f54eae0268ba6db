#include "print/printer.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace quendal
