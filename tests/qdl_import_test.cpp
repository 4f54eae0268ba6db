// qdl import: a CSV made into a data file as the program would hold it, what
// is refused and why, and the file back through export and through quendal.
#include <gtest/gtest.h>

#include <memory>

#include "qdl/csv.h"
#include "qdl_run.h"
#include "store/data_file.h"

namespace quendal::qdl::test {
namespace {

using quendal::test::readFile;
using quendal::test::TempDir;
using quendal::test::writeFile;

namespace fs = std::filesystem;

const std::string names = "Date,Site,Action,Note,Five,Six,Due date\r\n";

struct ImportFixture : ::testing::Test {
    TempDir dir;
    std::string csv, out;
    void SetUp() override {
        csv = (dir.path() / "in.csv").string();
        out = (dir.path() / "1001.FFF").string();
    }
    QdlRun import(const std::string& text, std::vector<std::string> extra = {}) {
        writeFile(csv, text);
        std::vector<std::string> args = {"import"};
        args.insert(args.end(), extra.begin(), extra.end());
        args.push_back(csv);
        args.push_back(out);
        return qdl(args);
    }
};

TEST_F(ImportFixture, TextsAreUpperCasedAndTurnedIntoCp437AsTheProgramHoldsThem) {
    const QdlRun r = import(names +
                                "230110,Riverside pump,\"Change oil, both boxes\",caf\xC3\xA9 "
                                "\xE2\x95\x90,\"say \"\"when\"\"\",,250110\r\n"
                                "240115,,,,,, 0.5 \r\n"
                                "240116,,,,,,\r\n",
                            {"--title", "Flags", "--date-line", "January"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out + r.err, "");
    EXPECT_EQ(readFile(out),
              "\"DUE DATE\",3,\"FLAGS\",7,\"DATE\",\"SITE\",\"ACTION\",\"NOTE\",\"FIVE\",\"SIX\","
              "\"JANUARY\"\r\n"
              "\"230110\",\"RIVERSIDE PUMP\",\"CHANGE OIL, BOTH BOXES\",\"CAF\x90 \xCD\","
              "\"SAY \"\"WHEN\"\"\",\"\",250110\r\n"
              "\"240115\",\"\",\"\",\"\",\"\",\"\",.5\r\n"
              "\"240116\",\"\",\"\",\"\",\"\",\"\",0\r\n");
}

TEST_F(ImportFixture, ImportThenExportGivesTheSameRecordsBack) {
    const std::string rows =
        "880106,1001,MMM,BLUERIDGE SUPPLY,\"BALLASTS, 12 @ 18.75\",\"LAMPS, 24 @ 6.20\",373.8\r\n"
        "880112,1002,LEG,\"SAY \"\"HI\"\"\",\xC3\x89T\xC3\x89,,0.05\r\n"
        ",,,,,,-1250000.25\r\n";
    ASSERT_EQ(
        import("DATE,P.O.,DEPT,VENDOR,DESCRIPTION,DESCRIPTION,TOTAL AMOUNT OF P.O. $\r\n" + rows)
            .status,
        0);
    const QdlRun e = qdl({"export", out});
    ASSERT_EQ(e.status, 0);
    std::vector<CsvRow> back;
    std::string problem;
    ASSERT_TRUE(readCsv(e.out, back, problem));
    std::vector<CsvRow> given;
    ASSERT_TRUE(readCsv(rows, given, problem));
    ASSERT_EQ(back.size(), given.size() + 1);
    EXPECT_EQ(back[0].fields.back(), "TOTAL AMOUNT OF P.O. $");
    for (std::size_t i = 0; i < given.size(); ++i) {
        std::vector<std::string> fields(back[i + 1].fields.begin() + 2, back[i + 1].fields.end());
        EXPECT_EQ(fields, given[i].fields);
        EXPECT_EQ(back[i + 1].fields[1], std::to_string(i + 1));
    }
    // The export's own form, file and record before the seven columns, goes
    // back in as it came out.
    const std::string again = (dir.path() / "8801.PPP").string();
    writeFile(csv, e.out);
    ASSERT_EQ(qdl({"import", csv, again}).status, 0);
    EXPECT_EQ(readFile(again), readFile(out));
}

TEST_F(ImportFixture, BadInputIsRefusedWithTheLineAndNothingIsWritten) {
    const std::string seventy(70, 'A');
    std::string tooMany = names;
    for (int i = 0; i < 121; ++i) tooMany += "A,B,C,D,E,F,1\r\n";
    std::string enough = names;
    for (int i = 0; i < 120; ++i) enough += "A,B,C,D,E,F,1\r\n";
    struct Case {
        std::string text, problem;
    } cases[] = {
        {"", "no header row of field names"},
        {names + "A,B,C,D,E,F\r\n", "line 2: 6 columns, 7 expected"},
        {names + "A,B,C,D,E,F,1,X\r\n", "line 2: 8 columns, 7 expected"},
        {"A,B,C,D,E,F\r\n", "line 1: 6 columns, 7 expected"},
        {names + "A,B,C\"D,E,F,G,1\r\n", "line 2: a stray quote in field 3"},
        {names + "A,\"B\"x,C,D,E,F,1\r\n", "line 2: a stray quote in field 2"},
        {names + "A,\"B,C,D,E,F,1\r\n", "line 2: the input ends inside the quoted field 2"},
        {names + "ok,,,,,,1\r\n\xE2\x82\xAC" + "5,,,,,,1\r\n",
         "line 3, column 1: '\xE2\x82\xAC' (U+20AC) at character 1 has no CP437 code"},
        {names + "A,B\xFF,C,D,E,F,1\r\n", "line 2, column 2: not UTF-8 at character 2"},
        {names + "A,B,C,D,E,F,12O\r\n", "line 2, column 7: '12O' is not a number"},
        {names + "A,B,C,D,E,F,\"1,5\"\r\n", "line 2, column 7: '1,5' is not a number"},
        {names + "A,B,C,D,E,F,1e999\r\n", "line 2, column 7: '1e999' is not a number"},
        {names + "A," + seventy + ",C,D,E,F,1\r\n", "line 2, column 2: 70 characters, at most 69"},
        {"A,B,C,D,E,F," + seventy + "\r\n", "line 1, column 7: 70 characters, at most 69"},
        {names + "A,\"TWO\nLINES\",C,D,E,F,1\r\n",
         "line 2, column 2: a line break; a text is one line"},
        {tooMany, "121 records, at most 120 in a data file"},
    };
    for (const Case& c : cases) {
        const QdlRun r = import(c.text);
        EXPECT_EQ(r.status, 1) << c.problem;
        EXPECT_EQ(r.err, "qdl: " + csv + ": " + c.problem + "\n");
        EXPECT_FALSE(fs::exists(out)) << c.problem;
    }
    EXPECT_EQ(import(enough).status, 0);
    EXPECT_EQ(import(names, {"--force", "--title", std::string(61, 'T')}).err,
              "qdl: " + csv + ": --title: 61 characters, at most 60\n");
}

TEST_F(ImportFixture, AnExistingFileIsReplacedOnlyWithForceAndUnderItsOwnName) {
    const std::string lower = (dir.path() / "1001.fff").string();
    writeFile(lower, "OLD");
    const QdlRun refused = import(names);
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, "qdl: " + lower + ": exists; give --force to replace it\n");
    EXPECT_EQ(readFile(lower), "OLD");

    ASSERT_EQ(import(names + "A,B,C,D,E,F,1\r\n", {"--force"}).status, 0);
    EXPECT_NE(readFile(lower), "OLD");
    EXPECT_FALSE(fs::exists(dir.path() / "1001.FFF") &&
                 !fs::equivalent(dir.path() / "1001.FFF", lower));
    for (const auto& entry : fs::directory_iterator(dir.path()))
        EXPECT_NE(entry.path().filename().string()[0], '.') << "a temporary file stayed";
}

TEST_F(ImportFixture, OutputNamesQuendalCannotLoadAndUnwritablePlacesAreRefused) {
    writeFile(csv, names);
    const std::string longName = (dir.path() / "TOOLONGNAME.FFF").string();
    const QdlRun r = qdl({"import", csv, longName});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "qdl: " + longName +
                         ": not a DOS name (up to 8 characters, a point, up to 3), which quendal "
                         "could not load\n");
    EXPECT_FALSE(fs::exists(longName));

    const std::string nowhere = (dir.path() / "NO" / "1001.FFF").string();
    EXPECT_EQ(qdl({"import", csv, nowhere}).err, "qdl: " + nowhere + ": cannot be written\n");
    EXPECT_EQ(qdl({"import", (dir.path() / "none.csv").string(), out}).err,
              "qdl: " + (dir.path() / "none.csv").string() + ": not found\n");
    EXPECT_EQ(qdl({"import", csv}).status, 2);
    EXPECT_EQ(qdl({"import", "--format", "json", csv, out}).status, 2);
}

TEST_F(ImportFixture, StandardInputServesAsTheCsvNamedDash) {
    const QdlRun r = qdl({"import", "-", out}, names + "A,B,C,D,E,F,7\n");
    ASSERT_EQ(r.status, 0) << r.err;
    auto store = std::make_unique<RecordStore>();
    ASSERT_EQ(parseDataFile(readFile(out), *store), LoadError::none);
    EXPECT_EQ(store->recordCount, 1);
    EXPECT_EQ(store->record(1).number, 7);
}

TEST(QdlImport, QuendalLoadsTheImportedFile) {
    quendal::test::Harness h;
    const std::string csv = (h.dir.path() / "in.csv").string();
    writeFile(csv,
              "date,p.o.,dept,vendor,description,description,amount\n"
              "8805,1001,leg,blueridge,,,125.5\n"
              "8806,1002,dto,blueridge,,,.5\n");
    ASSERT_EQ(qdl({"import", csv, (h.dir.path() / "8806.PPP").string()}).status, 0);
    h.journey("L2<Enter>c8806.ppp<Enter>");
    EXPECT_EQ(h.at(8, 43, 22), "CURRENT FILE: 8806.PPP");
    EXPECT_EQ(h.at(10, 43, 16), "NO.  RECORDS: 2 ");
    EXPECT_EQ(h.app.store.record(2).text[2], "DTO");
    EXPECT_EQ(h.app.store.record(1).number, 125.5);
    EXPECT_EQ(h.app.store.fieldNames[6], "AMOUNT");
}

}  // namespace
}  // namespace quendal::qdl::test
