/*
 * Checks reading and writing of the settings file against real files in a temporary directory.
 * Most tests fill a config with values unlike the expected ones, read a file into it and compare,
 * so a field the reader leaves untouched shows up. The written form is checked both against the
 * bytes the store code builds and against literal text. The later tests cover how the file itself
 * is treated: the case of its name, failed writes, read-only files and links.
 */
#include "store/config_file.h"

#include <gtest/gtest.h>

#include "harness.h"

namespace quendal {
namespace {

using test::readFile;
using test::TempDir;
using test::writeFile;

const char* const placeholder = "  ----------------- ";

// Holds the awkward texts on purpose: blanks at both ends, a comma inside a name, an extension in
// small letters and an empty last department. They survive a round trip only if quoting and blanks
// are kept exactly.
Config sampleConfig() {
    Config c;
    c.colors = ColorRoles{{15, 1}, {15, 1}, {15, 4}, {15, 1}};
    c.flagStartFile = "1001";
    c.defaultDrive = "C";
    for (auto& d : c.departments) d = {placeholder, "*"};
    c.departments[0] = {"  MAINT SHOP        ", "MMM"};
    c.departments[1] = {" odd, name ", "pp"};
    c.departments[19] = {"", ""};
    return c;
}

// Compares field by field, so a failure tells which colour role or which department (counted from
// 1) is wrong.
void expectSame(const Config& a, const Config& b) {
    EXPECT_EQ(a.colors.normal, b.colors.normal);
    EXPECT_EQ(a.colors.frame, b.colors.frame);
    EXPECT_EQ(a.colors.highlight, b.colors.highlight);
    EXPECT_EQ(a.colors.accent, b.colors.accent);
    EXPECT_EQ(a.flagStartFile, b.flagStartFile);
    EXPECT_EQ(a.defaultDrive, b.defaultDrive);
    for (int i = 0; i < departmentCount; ++i) {
        EXPECT_EQ(a.departments[i].name, b.departments[i].name) << "department " << i + 1;
        EXPECT_EQ(a.departments[i].extension, b.departments[i].extension) << "department " << i + 1;
    }
}

// Differs from sampleConfig in every field, so leftovers cannot pass for values that were read.
Config differentConfig() {
    Config c;
    c.colors = ColorRoles{{1, 2}, {3, 4}, {5, 6}, {7, 0}};
    c.flagStartFile = "X";
    c.defaultDrive = "Z";
    for (auto& d : c.departments) d = {"OLD", "OLD"};
    return c;
}

TEST(ConfigFile, WritesTheLayoutAndReadsItBackExactly) {
    TempDir dir;
    const auto file = dir.path() / configFileName;
    const Config written = sampleConfig();
    ASSERT_TRUE(writeConfig(file, written));

    const std::string bytes = readFile(file);
    EXPECT_EQ(bytes, configBytes(written));
    // The literal checks pin the layout itself; the comparison above would still pass if
    // configBytes and the file changed together. The first line is 32 bytes including its CR and
    // LF.
    EXPECT_EQ(bytes.substr(0, 32), "15,1,15,1,15,4,15,1,\"1001\",\"C\"\r\n");
    EXPECT_NE(bytes.find("\r\n\"  MAINT SHOP        \",\"MMM\"\r\n"), std::string::npos);
    EXPECT_NE(bytes.find("\r\n\"  ----------------- \",\"*\"\r\n"), std::string::npos);
    // Nine bytes: the end of the line before, the two empty quoted texts and the closing CR and
    // LF. Empty texts are written as quotes, not left out.
    EXPECT_EQ(bytes.substr(bytes.size() - 9), "\r\n\"\",\"\"\r\n");

    Config read = differentConfig();
    ASSERT_EQ(readConfig(file, read), ConfigError::none);
    expectSame(read, written);
}

TEST(ConfigFile, LineBoundariesDoNotMatter) {
    TempDir dir;
    const auto file = dir.path() / configFileName;
    std::string oneLine = "15,1,15,1,15,4,15,1,\"1001\",\"C\"";
    // Puts all departments behind the settings on one line: the reader counts values, and a comma
    // separates them as well as a line end does.
    for (int i = 0; i < departmentCount; ++i) oneLine += ",\"  ----------------- \",\"*\"";
    writeFile(file, oneLine + "\r\n");
    Config read = differentConfig();
    ASSERT_EQ(readConfig(file, read), ConfigError::none);
    Config expected = sampleConfig();
    for (auto& d : expected.departments) d = {placeholder, "*"};
    expectSame(read, expected);
}

TEST(ConfigFile, MissingOrShortFilesAreReported) {
    TempDir dir;
    const auto file = dir.path() / configFileName;
    Config config = differentConfig();
    EXPECT_EQ(readConfig(file, config), ConfigError::fileNotFound);
    EXPECT_EQ(describe(ConfigError::fileNotFound), "file not found");

    // Line 1 and the first department only: what was read stays.
    writeFile(file, "7,0,15,0,0,15,15,0,\"1101\",\"A\"\r\n\"  SHOP\",\"SHP\"\r\n\"  HALF\"");
    // The file ends after the second department's name, before its extension. The reader fills the
    // caller's config as it goes, so after this error the config is a mixture of new and earlier
    // values.
    EXPECT_EQ(readConfig(file, config), ConfigError::inputPastEnd);
    EXPECT_EQ(describe(ConfigError::inputPastEnd), "input past end");
    // The colours are read in pairs, so highlight is the fifth and sixth numbers, 0 and 15.
    EXPECT_EQ(config.colors.highlight, (ColorPair{0, 15}));
    EXPECT_EQ(config.flagStartFile, "1101");
    EXPECT_EQ(config.defaultDrive, "A");
    EXPECT_EQ(config.departments[0].name, "  SHOP");
    EXPECT_EQ(config.departments[1].name, "  HALF");

    // An empty file exists, so it counts as ended too early and not as missing.
    writeFile(file, "");
    EXPECT_EQ(readConfig(file, config), ConfigError::inputPastEnd);
}

TEST(ConfigFile, ColourNumbersStayInThePalette) {
    TempDir dir;
    const auto file = dir.path() / configFileName;
    // One odd value after another: a word and a negative number become 0, 99 and 1E+300 become 15,
    // and 7.9 loses its fraction and becomes 7.
    std::string text = "BLUE,-3,99,7.9,1E+300,15,0,1,\"1001\",\"C\"\r\n";
    for (int i = 0; i < departmentCount; ++i) text += "\"  ----------------- \",\"*\"\r\n";
    writeFile(file, text);
    Config config;
    ASSERT_EQ(readConfig(file, config), ConfigError::none);
    EXPECT_EQ(config.colors.normal, (ColorPair{0, 0}));
    EXPECT_EQ(config.colors.frame, (ColorPair{15, 7}));
    EXPECT_EQ(config.colors.highlight, (ColorPair{15, 15}));
}

TEST(ConfigFile, ALowerCaseFileIsReadAndRewrittenUnderItsOwnName) {
    TempDir dir;
    // The file is there under a small-letter name while the calls ask for configFileName.
    const auto lower = dir.path() / "qdlcolor.dat";
    writeFile(lower, configBytes(sampleConfig()));
    Config config = differentConfig();
    ASSERT_EQ(readConfig(dir.path() / configFileName, config), ConfigError::none);
    EXPECT_EQ(config.departments[0].extension, "MMM");

    config.defaultDrive = "B";
    ASSERT_TRUE(writeConfig(dir.path() / configFileName, config));
    EXPECT_EQ(readFile(lower), configBytes(config));
    // One entry in the directory means the rewrite went to the existing file and left neither a
    // second one in capitals nor a temporary file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST(ConfigFile, AFailedWriteLeavesTheOldFile) {
    TempDir dir;
    const auto file = dir.path() / configFileName;
    // The directory is not created on the way; the write just reports failure.
    EXPECT_FALSE(writeConfig(dir.path() / "NO-SUCH-DIR" / configFileName, sampleConfig()));

    writeFile(file, "OLD");
    std::filesystem::create_directory(dir.path() / "sub");
    // A directory standing where the file should be is never replaced.
    EXPECT_FALSE(writeConfig(dir.path() / "sub", sampleConfig()));
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "sub"));
    EXPECT_EQ(readFile(file), "OLD");

    // A settings file made read-only stays as it is, for root too.
    std::filesystem::permissions(file, std::filesystem::perms(0444));
    // Root may open a 0444 file for writing, so a refusal by the system alone would not be enough
    // for this to hold.
    EXPECT_FALSE(writeConfig(file, sampleConfig()));
    EXPECT_EQ(readFile(file), "OLD");
}

TEST(ConfigFile, ALinkedSettingsFileStaysALink) {
    TempDir dir;
    std::filesystem::create_directory(dir.path() / "shared");
    writeFile(dir.path() / "shared" / "colors", "OLD");
    // The target is relative, so it is resolved from the directory the link is in, not from the
    // current one.
    std::filesystem::create_symlink("shared/colors", dir.path() / configFileName);
    ASSERT_TRUE(writeConfig(dir.path() / configFileName, sampleConfig()));
    // Replacing the path itself would leave a plain file here and the shared one unchanged, so
    // both the link and the text behind it are checked.
    EXPECT_TRUE(std::filesystem::is_symlink(dir.path() / configFileName));
    EXPECT_EQ(readFile(dir.path() / "shared" / "colors"), configBytes(sampleConfig()));
}

}  // namespace
}  // namespace quendal
