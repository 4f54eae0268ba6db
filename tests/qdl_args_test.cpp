// qdl's command line.
#include <gtest/gtest.h>

#include "qdl/args.h"

namespace quendal::qdl {
namespace {

TEST(QdlArguments, OptionsTakeTheirValueNextOrAfterAnEqualsSign) {
    Options o;
    std::string error;
    ASSERT_TRUE(
        parseArguments({"due", "--date", "2024-02-05", "--department=FFF", "data"}, o, error))
        << error;
    EXPECT_EQ(o.command, Command::due);
    EXPECT_EQ(o.date, "2024-02-05");
    EXPECT_EQ(o.department, "FFF");
    EXPECT_EQ(o.operands, std::vector<std::string>{"data"});

    Options i;
    ASSERT_TRUE(parseArguments({"import", "in.csv", "--force", "--", "--odd-name"}, i, error));
    EXPECT_TRUE(i.force);
    EXPECT_EQ(i.operands, (std::vector<std::string>{"in.csv", "--odd-name"}));
}

TEST(QdlArguments, MistakesAreNamed) {
    struct Case {
        std::vector<std::string> args;
        const char* error;
    } cases[] = {
        {{"frobnicate"}, "unknown command 'frobnicate'"},
        {{"export", "--colour"}, "unknown option '--colour'"},
        {{"export", "--force", "x"}, "export takes no option '--force'"},
        {{"due", "--date"}, "option '--date' needs a value"},
        {{"import", "--force=yes"}, "option '--force' takes no value"},
        {{"--format", "csv", "export"}, "unknown option '--format'"},
    };
    for (const Case& c : cases) {
        Options o;
        std::string error;
        EXPECT_FALSE(parseArguments(c.args, o, error)) << c.error;
        EXPECT_EQ(error, c.error);
    }
}

}  // namespace
}  // namespace quendal::qdl
