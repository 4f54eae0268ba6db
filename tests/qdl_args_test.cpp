// qdl's command line.
#include <gtest/gtest.h>

#include "qdl/args.h"

namespace quendal::qdl {
namespace {

// These tests hand argument lists straight to parseArguments and look at what comes back: true
// with the Options filled in, or false with one message in error. They go from accepted spellings
// to refused ones, and then compare a parse from a kept vector with one from a moved vector. Most
// parses get a fresh Options, so no value carries over from an earlier one.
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

    // A bare "--" ends the options. It is dropped itself, and "--odd-name" after it becomes an
    // operand although it begins with dashes.
    Options i;
    ASSERT_TRUE(parseArguments({"import", "in.csv", "--force", "--", "--odd-name"}, i, error));
    EXPECT_TRUE(i.force);
    EXPECT_EQ(i.operands, (std::vector<std::string>{"in.csv", "--odd-name"}));
}

TEST(QdlArguments, ShortOptionsTakeTheirValueNextOrAttached) {
    Options o;
    std::string error;
    // A lone "-" is an operand, not an option without a letter, and it keeps its place before
    // "a.mmm".
    ASSERT_TRUE(parseArguments({"export", "-fjson", "-o", "out.json", "-", "a.mmm"}, o, error))
        << error;
    EXPECT_EQ(o.format, "json");
    EXPECT_EQ(o.output, "out.json");
    EXPECT_EQ(o.operands, (std::vector<std::string>{"-", "a.mmm"}));

    // The equals sign after a short option is dropped too: "-f=tsv" gives "tsv", not "=tsv".
    Options d;
    ASSERT_TRUE(parseArguments({"due", "-f=tsv", "-h"}, d, error)) << error;
    EXPECT_EQ(d.format, "tsv");
    EXPECT_TRUE(d.help);

    Options s;
    ASSERT_TRUE(parseArguments({"sql", "select 1"}, s, error)) << error;
    EXPECT_EQ(s.format, "text");  // each subcommand's own default

    Options i;
    // The word "tab" stands for the tab character, which is hard to type in a shell.
    ASSERT_TRUE(parseArguments({"import", "--delimiter", "tab", "a", "b"}, i, error)) << error;
    EXPECT_EQ(i.delimiter, '\t');
}

// An option that another command knows is told apart from one that is unknown everywhere: export
// refuses "--quiet" as not its own, but "--colour" as unknown.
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
        EXPECT_FALSE(parseArguments(c.args, o, error)) << c.error;
        EXPECT_EQ(error, c.error);
    }
}

// main's arguments are moved, not copied, into the operands: the same
// operands and options as from arguments that stay, wherever the operands
// stand among the options and their values.
TEST(QdlArguments, OperandsMovedOutAreThoseCopied) {
    const std::vector<std::string> cases[] = {
        {"export", "a.mmm", "-o", "out.csv", "b.mmm", "--lf", "-", "c.mmm"},
        {"export", "-fjson", "a-rather-long-name-past-any-short-string.mmm", "--", "-o", "x"},
        {"sql", "--memory", "64M", "select 1", "a.mmm", "a.mmm"},
        {"import", "--title=T", "in.csv", "--date-line", "D", "out.mmm"},
        {"check"},
    };
    for (const std::vector<std::string>& args : cases) {
        SCOPED_TRACE(args.back());
        Options copied, moved;
        std::string copiedError, movedError;
        ASSERT_TRUE(parseArguments(args, copied, copiedError)) << copiedError;
        // The moved parse may empty its strings, so it gets a copy and args stays whole for the
        // next reader.
        std::vector<std::string> given = args;
        ASSERT_TRUE(parseArguments(std::move(given), moved, movedError)) << movedError;
        EXPECT_EQ(moved.operands, copied.operands);
        EXPECT_EQ(moved.command, copied.command);
        EXPECT_EQ(moved.format, copied.format);
        EXPECT_EQ(moved.output, copied.output);
        EXPECT_EQ(moved.memory, copied.memory);
        EXPECT_EQ(moved.title, copied.title);
        EXPECT_EQ(moved.dateLine, copied.dateLine);
        EXPECT_EQ(moved.lf, copied.lf);
    }
    // The comparison above would also pass if both parses went wrong alike, so one case is checked
    // against written-out values.
    Options o;
    std::string error;
    std::vector<std::string> given = cases[0];
    ASSERT_TRUE(parseArguments(std::move(given), o, error));
    EXPECT_EQ(o.operands, (std::vector<std::string>{"a.mmm", "b.mmm", "-", "c.mmm"}));
    EXPECT_EQ(o.output, "out.csv");
}

}  // namespace
}  // namespace quendal::qdl
