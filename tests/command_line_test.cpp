// The arguments: --version and --help answer on standard output, anything
// else is a usage error on standard error.
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace quendal::test {
namespace {

// What one call gave: the status, empty when the program should go on and run, and the text sent
// to each stream.
struct Captured {
    std::optional<int> status;
    std::string out, err;
};

// Puts a program name in front, as argv has one, so the tests list just the real arguments.
Captured runWith(std::vector<const char*> args) {
    args.insert(args.begin(), "quendal");
    char *outBuf = nullptr, *errBuf = nullptr;
    std::size_t outLen = 0, errLen = 0;
    std::FILE* out = open_memstream(&outBuf, &outLen);
    std::FILE* err = open_memstream(&errBuf, &errLen);
    Captured c;
    c.status = handleCommandLine(int(args.size()), args.data(), out, err);
    // open_memstream sets the buffer and length when the stream is flushed or closed, so both
    // streams are closed before their text is copied. The buffers belong to the caller and are
    // freed afterwards.
    std::fclose(out);
    std::fclose(err);
    c.out.assign(outBuf, outLen);
    c.err.assign(errBuf, errLen);
    std::free(outBuf);
    std::free(errBuf);
    return c;
}

TEST(CommandLine, NoArgumentsRunsTheProgram) {
    const Captured c = runWith({});
    EXPECT_FALSE(c.status);
    EXPECT_EQ(c.out + c.err, "");
}

TEST(CommandLine, VersionAndHelpAnswerOnStandardOutput) {
    const Captured version = runWith({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "quendal 2.0\n");  // numeric, for packagers; not the logo's 2.O
    EXPECT_EQ(version.err, "");

    const Captured help = runWith({"--help"});
    EXPECT_EQ(help.status, 0);
    // A search from the end limited to position 0 finds the text just when the output starts with
    // it.
    EXPECT_EQ(help.out.rfind("usage: quendal [--help | --version]\n", 0), 0u);
    EXPECT_NE(help.out.find("QDLCOLOR.DAT"), std::string::npos);
    EXPECT_EQ(help.err, "");
}

TEST(CommandLine, AnythingElseIsAUsageError) {
    // The pairs fix which message wins: an unknown last argument is named, while an unknown first
    // one followed by --help gets the complaint about the count.
    const struct {
        std::vector<const char*> args;
        const char* message;
    } cases[] = {
        {{"-h", "--help"}, "quendal: one argument at most\n"},
        {{"8806.MMM"}, "quendal: unknown argument '8806.MMM'\n"},
        {{"--version", "--verbose"}, "quendal: unknown argument '--verbose'\n"},
        {{"--help", "--version"}, "quendal: one argument at most\n"},
        {{""}, "quendal: unknown argument ''\n"},
    };
    for (const auto& c : cases) {
        const Captured r = runWith(c.args);
        EXPECT_EQ(r.status, 2) << c.message;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, std::string(c.message) + "usage: quendal [--help | --version]\n");
    }
}

}  // namespace
}  // namespace quendal::test
