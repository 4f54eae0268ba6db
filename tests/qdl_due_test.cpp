// qdl due: the flag files walked as the program walks them, the program's due
// test against --date, one line per due record, and the exit status.
#include <gtest/gtest.h>

#include "qdl_run.h"

namespace quendal::qdl::test {
namespace {

using quendal::test::TempDir;
using quendal::test::writeFile;

std::string flag(const std::string& first, const std::string& due) {
    return "\"" + first + "\",\"SITE\",\"\",\"\",\"\",\"\"," + due;
}

std::string settings(const std::string& start, const std::vector<std::string>& extensions) {
    std::string s = "15,1,15,1,15,4,15,1,\"" + start + "\",\"C\"\r\n";
    for (std::size_t d = 0; d < 20; ++d)
        s += "\"  DEPARTMENT        \",\"" + (d < extensions.size() ? extensions[d] : "*") +
             "\"\r\n";
    return s;
}

// Flag files of FFF over the year's turn, 1011 to 1101, with 1102 missing and
// a 1103 that the walk must never reach; and two files of GGG.
struct DueFixture : ::testing::Test {
    TempDir dir;
    std::string data;
    void SetUp() override {
        data = dir.path().string();
        put("QDLCOLOR.DAT", settings("1011", {"FFF", "*", "GGG", "FFF", ""}));
        put("1011.FFF", dataFile({flag("PUMP", "241231"), flag("NEVER", "0"), flag("MINUS", "-5"),
                                  flag("JAN", "250115")}));
        put("1012.FFF", dataFile({flag("TOWER", "240601")}));
        put("1101.FFF", dataFile({flag("ROOF", "240101"), flag("LATE", "991231")}));
        put("1103.FFF", dataFile({flag("UNREACHED", "100101")}));
        put("1011.GGG", dataFile({flag("GATE", "240301")}));
        put("1012.ggg", dataFile({flag("LOWER CASE NAME", "240302")}));
    }
    void put(const std::string& name, const std::string& bytes) {
        writeFile(dir.path() / name, bytes);
    }
    QdlRun due(std::vector<std::string> args) {
        args.insert(args.begin(), "due");
        args.push_back(data);
        return qdl(args);
    }
};

TEST_F(DueFixture, ListsTheDueRecordsOfEveryDepartmentInWalkOrder) {
    const QdlRun r = due({"--date", "2024-12-31"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out,
              "1011.FFF\t1\t241231\tPUMP\n"
              "1012.FFF\t1\t240601\tTOWER\n"
              "1101.FFF\t1\t240101\tROOF\n"
              "1011.GGG\t1\t240301\tGATE\n"
              "1012.GGG\t1\t240302\tLOWER CASE NAME\n");
}

TEST_F(DueFixture, TheDateDecidesBeforeOnAndAfterTheDueDate) {
    struct Case {
        const char* date;
        int status;
        std::string out;
    } cases[] = {
        {"2023-12-31", 1, ""},
        {"2024-01-01", 0, "1101.FFF\t1\t240101\tROOF\n"},
        {"2024-05-31", 0, "1101.FFF\t1\t240101\tROOF\n"},
        {"2024-06-01", 0, "1012.FFF\t1\t240601\tTOWER\n1101.FFF\t1\t240101\tROOF\n"},
        {"2025-01-15", 0,
         "1011.FFF\t1\t241231\tPUMP\n1011.FFF\t4\t250115\tJAN\n1012.FFF\t1\t240601\tTOWER\n"
         "1101.FFF\t1\t240101\tROOF\n"},
    };
    for (const Case& c : cases) {
        const QdlRun r = due({"--department", "FFF", "--date", c.date});
        EXPECT_EQ(r.status, c.status) << c.date;
        EXPECT_EQ(r.out, c.out) << c.date;
    }
}

TEST_F(DueFixture, DepartmentAndFirstFileCanBeChosen) {
    EXPECT_EQ(due({"--department", "ggg", "--date", "2024-12-31"}).out,
              "1011.GGG\t1\t240301\tGATE\n1012.GGG\t1\t240302\tLOWER CASE NAME\n");
    EXPECT_EQ(due({"--department", "FFF", "--from", "1101", "--date", "2024-12-31"}).out,
              "1101.FFF\t1\t240101\tROOF\n");
    // 1103 is reached only when the walk starts there.
    EXPECT_EQ(due({"--department", "FFF", "--from", "1103", "--date", "2024-12-31"}).out,
              "1103.FFF\t1\t100101\tUNREACHED\n");
    // A department without flag files has nothing due.
    put("QDLCOLOR.DAT", settings("1011", {"HHH"}));
    EXPECT_EQ(due({"--date", "2024-12-31"}).status, 1);
}

TEST_F(DueFixture, YearsFrom2000GiveFiveDigitNumbersShownAsSix) {
    put("1011.FFF", dataFile({flag("EARLY", "30205"), flag("NEXT DAY", "30206")}));
    const QdlRun r = due({"--department", "FFF", "--date", "2003-02-05"});
    EXPECT_EQ(r.out, "1011.FFF\t1\t030205\tEARLY\n");
    EXPECT_EQ(r.status, 0);
}

TEST_F(DueFixture, AFileThatCannotBeLoadedEndsTheWalkAsAnError) {
    put("1012.FFF",
        "\"DUE\",1,\"T\",7,\"A\",\"B\",\"C\",\"D\",\"E\",\"F\",\"\"\r\n"
        "\"X\",\"\",\"\",\"\",\"\",\"\",NOT A DATE\r\n");
    const QdlRun r = due({"--department", "FFF", "--date", "2024-12-31"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "1011.FFF\t1\t241231\tPUMP\n");
    EXPECT_EQ(r.err, "qdl: " + (dir.path() / "1012.FFF").string() +
                         ": line 2: record 1, item 7: not a number; the walk stops here\n");
}

TEST_F(DueFixture, MistakesAndMissingSettingsAreErrors) {
    struct Case {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"--date", "2024-02-30"}, "qdl: due: '2024-02-30' is not a date of the form YYYY-MM-DD\n"},
        {{"--date", "24-01-01"}, "qdl: due: '24-01-01' is not a date of the form YYYY-MM-DD\n"},
        {{"--from", "1013"}, "qdl: due: '1013' is not a flag file number such as 1001\n"},
        {{"--department", "XYZ"},
         "qdl: " + (dir.path() / "QDLCOLOR.DAT").string() +
             ": no department has the extension 'XYZ'\n"},
        {{"--department", "*"},
         "qdl: " + (dir.path() / "QDLCOLOR.DAT").string() +
             ": no department has the extension '*'\n"},
    };
    for (const Case& c : cases) {
        const QdlRun r = due(c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.out, "");
    }
    EXPECT_EQ(due({"--date", "2024-02-29"}).status, 0);  // a leap day
    EXPECT_EQ(qdl({"due", "a", "b"}).status, 2);

    TempDir empty;
    const QdlRun r = qdl({"due", empty.path().string()});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "qdl: " + (empty.path() / "QDLCOLOR.DAT").string() + ": file not found\n");
}

TEST_F(DueFixture, AMonthAbove12EndsTheWalkAfterItsFile) {
    put("QDLCOLOR.DAT", settings("1013", {"FFF"}));
    put("1013.FFF", dataFile({flag("ODD", "240101")}));
    put("1014.FFF", dataFile({flag("NEVER", "240101")}));
    EXPECT_EQ(due({"--date", "2024-12-31"}).out, "1013.FFF\t1\t240101\tODD\n");
}

}  // namespace
}  // namespace quendal::qdl::test
