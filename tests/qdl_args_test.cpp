// qdl's command line.
#include <gtest/gtest.h>

#include "qdl/args.h"

namespace quendal::qdl {
namespace {

// Options and operands may come in either order: "data" follows the options here, while "in.csv"
// stands before --force below.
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

    // A fresh Options, so that nothing left from the first parse can satisfy these checks.
    Options i;
    // "--" ends the options and is itself dropped, so "--odd-name" is an operand despite its
    // dashes.
    ASSERT_TRUE(parseArguments({"import", "in.csv", "--force", "--", "--odd-name"}, i, error));
    EXPECT_TRUE(i.force);
    EXPECT_EQ(i.operands, (std::vector<std::string>{"in.csv", "--odd-name"}));
}

TEST(QdlArguments, ShortOptionsTakeTheirValueNextOrAttached) {
    Options o;
    std::string error;
    // A lone "-" is an operand, not an option without a letter.
    ASSERT_TRUE(parseArguments({"export", "-fjson", "-o", "out.json", "-", "a.mmm"}, o, error))
        << error;
    EXPECT_EQ(o.format, "json");
    EXPECT_EQ(o.output, "out.json");
    EXPECT_EQ(o.operands, (std::vector<std::string>{"-", "a.mmm"}));

    Options d;
    // The equals sign is cut off after a short option too: the format is "tsv", not "=tsv".
    ASSERT_TRUE(parseArguments({"due", "-f=tsv", "-h"}, d, error)) << error;
    EXPECT_EQ(d.format, "tsv");
    EXPECT_TRUE(d.help);

    Options s;
    ASSERT_TRUE(parseArguments({"sql", "select 1"}, s, error)) << error;
    EXPECT_EQ(s.format, "text");  // each subcommand's own default

    Options i;
    // The word "tab" stands for the character, which is awkward to type in a shell.
    ASSERT_TRUE(parseArguments({"import", "--delimiter", "tab", "a", "b"}, i, error)) << error;
    EXPECT_EQ(i.delimiter, '\t');
}

// An option that exists but belongs to another subcommand gets its own message: export "takes no
// option '--quiet'", while '--colour' is unknown. The first argument must be the command, so
// '--format' is refused there although export knows it.
TEST(QdlArguments, MistakesAreNamed) {
    struct Case {
        std::vector<std::string> args;
        const char* error;
    } cases[] = {
        {{"frobnicate"}, "unknown command 'frobnicate'"},
        {{"export", "--colour"}, "unknown option '--colour'"},
        {{"export", "--quiet", "x"}, "export takes no option '--quiet'"},
        {{"check", "-f", "csv"}, "check takes no option '-f'"},
        {{"sql", "-x"}, "unknown option '-x'"},
        {{"import", "--delimiter", "|"}, "the delimiter is ',', ';' or a tab, not '|'"},
        {{"due", "-o"}, "option '-o' needs a value"},
        {{"due", "--date"}, "option '--date' needs a value"},
        {{"import", "--force=yes"}, "option '--force' takes no value"},
        {{"--format", "csv", "export"}, "unknown option '--format'"},
    };
    for (const Case& c : cases) {
        Options o;
        std::string error;
        // The expected message labels a failure, as the rows have no name.
        EXPECT_FALSE(parseArguments(c.args, o, error)) << c.error;
        EXPECT_EQ(error, c.error);
    }
}

}  // namespace
}  // namespace quendal::qdl
