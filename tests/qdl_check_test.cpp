// qdl check: each kind of fault, reported as "FILE: problem", every one.
#include <gtest/gtest.h>

#include "qdl_run.h"

namespace quendal::qdl::test {
namespace {

namespace fs = std::filesystem;

// The tests write small data and settings files, run qdl check on them and compare its output and
// status exactly. Faults inside files go to standard output as one line each and give status 1,
// while files that cannot be read are named on standard error. headerWith and good build sound
// data files, so that a case can spoil one thing at a time. The samples serve as the opposite
// check, since nothing may be reported for them.
const fs::path samples = QUENDAL_SAMPLES_DIR;

std::string headerWith(const std::string& count, const std::string& title = "T") {
    return "\"DUE\"," + count + ",\"" + title + "\",7,\"A\",\"B\",\"C\",\"D\",\"E\",\"F\",\"\"\r\n";
}
// Six quoted texts and a bare number. The quotes matter: the same record with "7" in quotes is
// reported as not a number.
const std::string good = "\"1\",\"2\",\"3\",\"4\",\"5\",\"6\",7\r\n";

// One file can earn several lines: MANY.PPP announces 130 records, which is over the limit of 120
// and also more than the 2 it holds. The long texts lie one past their limits, 61 for 60 and 70
// for 69. LONGNAME.DATA has sound contents and fails by its four-letter extension alone.
TEST(QdlCheck, EachKindOfFaultIsReportedWithTheFileName) {
    const std::string seventy(70, 'X');
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> problems;
    } cases[] = {
        {"SOUND.PPP", headerWith("2") + good + good, {}},
        {"EMPTY.PPP", headerWith("0"), {}},
        {"NUMBER.PPP",
         headerWith("2") + good + "\"1\",\"2\",\"3\",\"4\",\"5\",\"6\",ABC\r\n",
         {"line 3: record 2, item 7: not a number"}},
        {"QUOTED.PPP",
         headerWith("2") + good + "\"1\",\"2\",\"3\",\"4\",\"5\",\"6\",\"7\"\r\n",
         {"line 3: record 2, item 7: not a number"}},
        {"UNCLOSED.PPP",
         headerWith("2") + good + "\"1\",\"2\",\"OPEN",
         {"line 3: record 2, item 3: the file ends inside a quoted text"}},
        {"SHORT.PPP",
         headerWith("5") + good + good + good,
         {"the header announces 5 records, the file holds 3"}},
        {"CUT.PPP",
         headerWith("2") + good + "\"1\",\"2\",\"3\"\r\n",
         {"the header announces 2 records, the file ends inside record 2, before item 4"}},
        {"HEADER.PPP", "\"DUE\",2,\"T\"\r\n", {"the file ends inside the header, before item 4"}},
        {"MANY.PPP",
         headerWith("130") + good + good,
         {"the header announces 130 records, more than the 120 a data file holds",
          "the header announces 130 records, the file holds 2"}},
        {"MINUS.PPP", headerWith("-2"), {"the header announces a negative record count, -2"}},
        {"HALF.PPP",
         headerWith("1.5") + good,
         {"the header announces 1.5 records, not a whole number"}},
        {"EXTRA.PPP",
         headerWith("1") + good + good,
         {"line 3: more than the 1 records the header announces; the program ignores the rest"}},
        {"LONG.PPP",
         headerWith("1", std::string(61, 'T')) + "\"1\",\"" + seventy + "\",\"3\",\"4\",\"5\",\"" +
             seventy + "\",7\r\n",
         {"title: 61 characters, more than the 60 the program takes",
          "record 1, field 2: 70 characters, more than the 69 the program takes",
          "record 1, field 6: 70 characters, more than the 69 the program takes"}},
        {"LONGNAME.DATA",
         headerWith("0"),
         {"not a DOS name (up to 8 characters, a point, up to 3): quendal cannot load it"}},
    };
    TempDir dir;
    for (const Case& c : cases) {
        const std::string file = (dir.path() / c.name).string();
        writeFile(file, c.bytes);
        const QdlRun r = qdl({"check", file});
        std::string expected;
        // The problems are joined in the order listed, so the test also holds check to that order.
        for (const std::string& p : c.problems) expected += file + ": " + p + "\n";
        EXPECT_EQ(r.out, expected) << c.name;
        EXPECT_EQ(r.status, c.problems.empty() ? 0 : 1) << c.name;
        EXPECT_EQ(r.err, "") << c.name;
    }
}

TEST(QdlCheck, ABinaryFileIsGarbledAndMissingFilesAndDirectoriesAreErrors) {
    TempDir dir;
    std::string binary;
    // Since 73 is odd, 256 steps go through all byte values once, so the 2048 bytes hold each
    // value eight times, the same in every run.
    for (int i = 0; i < 2048; ++i) binary += char((i * 73 + 11) % 256);
    const std::string bin = (dir.path() / "BINARY.PPP").string();
    writeFile(bin, binary);
    const std::string sound = (dir.path() / "8801.PPP").string();
    writeFile(sound, headerWith("1") + good);
    const std::string missing = (dir.path() / "8802.PPP").string();
    const std::string folder = dir.path().string();

    // The sound file comes first and the bad ones after it, which shows that check goes on past a
    // fault and past a missing file.
    const QdlRun r = qdl({"check", sound, bin, missing, folder});
    EXPECT_EQ(r.status, 1);
    // Only the start of the report is compared, as the rest depends on where the reader gives up
    // in the scrambled bytes.
    EXPECT_EQ(r.out.rfind(bin + ": line ", 0), 0u) << r.out;
    EXPECT_EQ(r.out.find(sound), std::string::npos);
    EXPECT_EQ(r.err, "qdl: " + missing + ": not found\nqdl: " + folder + ": is a directory\n");

    EXPECT_EQ(qdl({"check", sound}).status, 0);
    // Without a file to check the status is 2, apart from the 1 that stands for faults found.
    EXPECT_EQ(qdl({"check"}).status, 2);
}

TEST(QdlCheck, TheSettingsFileIsCheckedItemByItem) {
    EXPECT_EQ(qdl({"check", (samples / "QDLCOLOR.DAT").string()}).out, "");

    TempDir dir;
    // The name is in small letters here and must still be taken for the settings file, not for a
    // data file.
    const std::string file = (dir.path() / "qdlcolor.dat").string();
    // Four faults in ten items: BLUE where a number belongs, 99 above the highest colour 15, 1013
    // with a month 13, and a drive E past D.
    std::string bytes = "15,1,BLUE,1,15,4,15,99,\"1013\",\"E\"\r\n";
    bytes += "\"  MAINT SHOP        \",\"MMM\"\r\n";
    bytes += "\"  A NAME LONGER THAN TWENTY\",\"ABCD\"\r\n";
    // Two departments are already written, so 18 more make up the 20; with fewer, the file would
    // be reported as too short.
    for (int d = 2; d < 20; ++d) bytes += "\"  ----------------- \",\"*\"\r\n";
    writeFile(file, bytes);
    const QdlRun r = qdl({"check", file});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out,
              file + ": line 1: item 3 (frame foreground): not a number\n" +  //
                  file + ": line 1: item 8 (accent background): not a colour number 0-15\n" + file +
                  ": the first flag file '1013' is not a flag file number such as "
                  "1001\n" +
                  file + ": the default drive 'E' is not one of A to D\n" +  //
                  file +
                  ": department 2 name: 27 characters, more than the 20 the "
                  "program takes\n" +
                  file + ": department 2: the extension 'ABCD' cannot stand in a file name\n");

    // Four items of 50: the missing rest gives one message, not one for each absent item.
    writeFile(file, "15,1,15,1\r\n");
    EXPECT_EQ(qdl({"check", file}).out,
              file + ": the file ends before the 50 items of the settings\n");
}

// Texts of the settings and file names can hold the escapes that retitle or
// clear a terminal; check's messages show them as cat -v does, and the
// settings' CP437 letters in UTF-8.
TEST(QdlCheck, MessagesShowControlCharactersVisibly) {
    TempDir dir;
    // The folder's own name holds an escape, so it passes into the path at the head of each
    // message.
    const fs::path folder = dir.path() / "in\x1b[2J";
    fs::create_directory(folder);
    const std::string settings = (folder / "QDLCOLOR.DAT").string();
    // Byte 0x9B is a control code to some terminals but the cent sign in CP437, so it must come
    // out as that letter in UTF-8. The department below adds 0x7F, shown as ^?, and 0x82, shown as
    // é.
    std::string bytes = "15,1,15,1,15,4,15,1,\"\x1b]0;OWNED\x07\",\"\x9b\x1b[2J\"\r\n";
    bytes += "\"  MAINT SHOP        \",\"M\x7f\x82\"\r\n";
    for (int d = 1; d < 20; ++d) bytes += "\"  ----------------- \",\"*\"\r\n";
    writeFile(settings, bytes);
    const std::string badName = (folder / "X\x1b[31m.PPP").string();
    // A sound, empty data file, so the name is the one thing left to report.
    writeFile(badName, headerWith("0"));
    // This file is not created: its message takes the other way out, through standard error, and
    // must show the bell as ^G there too.
    const std::string missing = (folder / "GONE\x07.PPP").string();

    const QdlRun r = qdl({"check", settings, badName, missing});
    EXPECT_EQ(r.status, 1);
    // The escape character becomes ^[ and the bracket after it stays, hence two brackets in a row.
    const std::string shownFolder = dir.path().string() + "/in^[[2J";
    EXPECT_EQ(r.out,
              shownFolder +
                  "/QDLCOLOR.DAT: the first flag file '^[]0;OWNED^G' is not a flag file "
                  "number such as 1001\n" +
                  shownFolder +
                  "/QDLCOLOR.DAT: the default drive '\xC2\xA2^[[2J' is not one of A to D\n" +
                  shownFolder +
                  "/QDLCOLOR.DAT: department 1: the extension 'M^?\xC3\xA9' cannot stand in a "
                  "file name\n" +
                  shownFolder +
                  "/X^[[31m.PPP: not a DOS name (up to 8 characters, a point, up to 3): quendal "
                  "cannot load it\n");
    EXPECT_EQ(r.err, "qdl: " + shownFolder + "/GONE^G.PPP: not found\n");
}

TEST(QdlCheck, TheSamplesAreSound) {
    // The directory is listed in no fixed order, which does no harm as the expected output is
    // empty. A file added to the samples is checked without a change here.
    std::vector<std::string> args = {"check"};
    for (const auto& entry : fs::directory_iterator(samples))
        if (entry.is_regular_file()) args.push_back(entry.path().string());
    const QdlRun r = qdl(args);
    EXPECT_EQ(r.out + r.err, "");
    EXPECT_EQ(r.status, 0);
}

}  // namespace
}  // namespace quendal::qdl::test
