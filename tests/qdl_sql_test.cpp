// qdl sql and export --format sqlite: the tables over the samples, each
// output format, the queries refused, the files that do not load, and texts
// that must come back as they went in.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <sstream>

#include "qdl/csv.h"
#include "qdl/database.h"
#include "qdl/record_tables.h"
#include "qdl_run.h"
#include "store/data_file.h"

namespace quendal::qdl::test {
namespace {

namespace fs = std::filesystem;

// The directory comes from the build as a macro. The name is appended as it stands, so a name with
// ".." in it gives a second path to the same sample.
std::string sample(const std::string& name) {
    return std::string(QUENDAL_SAMPLES_DIR) + "/" + name;
}

// The rows of a query over a database file, as sqlite3 lists them: columns
// joined by "|", NULL as "NULL".
std::vector<std::string> rowsOf(const fs::path& db, const std::string& query) {
    // Problems are returned as rows too, so that a failed open or a bad query shows its message in
    // the comparison instead of passing for an empty result.
    sqlite3* handle = nullptr;
    std::vector<std::string> rows;
    // Opening read-only keeps a missing database missing, where the default open would create an
    // empty one. SQLite gives a handle even when opening fails, hence the close on that path.
    if (sqlite3_open_v2(db.c_str(), &handle, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(handle);
        return {"cannot open " + db.string()};
    }
    sqlite3_stmt* s = nullptr;
    // After a failed prepare the statement stays null, which skips the loop below; finalizing a
    // null statement does nothing.
    if (sqlite3_prepare_v2(handle, query.c_str(), -1, &s, nullptr) != SQLITE_OK)
        rows.push_back(sqlite3_errmsg(handle));
    while (s && sqlite3_step(s) == SQLITE_ROW) {
        std::string row;
        for (int c = 0; c < sqlite3_column_count(s); ++c) {
            if (c) row += '|';
            // The text is fetched before its length, so that the byte count is that of the UTF-8
            // form just made. Building the string with a length also keeps a NUL inside a text. A
            // null pointer here means an SQL NULL, while an empty text gives an empty cell.
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, c));
            row += text ? std::string(text, std::size_t(sqlite3_column_bytes(s, c))) : "NULL";
        }
        rows.push_back(row);
    }
    sqlite3_finalize(s);
    sqlite3_close(handle);
    return rows;
}

// Sorted, because the order of a directory iterator is unspecified and the results are compared
// with fixed lists.
std::vector<std::string> namesIn(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Takes the first two records of each file and orders them by month and record, so over two
// samples it gives four rows in a fixed order. It mixes texts, integers and reals, which the
// formats treat differently.
const std::string vendorsQuery =
    "select department, yymm, record, t4 as vendor, number from records join files "
    "using (file) where record <= 2 order by yymm, record";

TEST(QdlSql, PrintsTheResultInEachFormat) {
    struct Case {
        std::vector<std::string> options;
        std::string out;
    };
    // In the text form numbers stand to the right of their column and texts to the left. The csv
    // form ends lines with CR LF unless --lf is given. With --no-header the byte-order mark still
    // comes first, straight before the first row; the hex escape ends there because P is not a hex
    // digit.
    const Case cases[] = {
        {{},
         "department  yymm  record  vendor                     number\n"
         "----------  ----  ------  -------------------------  ------\n"
         "PPP         8801       1  BLUERIDGE SUPPLY            373.8\n"
         "PPP         8801       2  CAPITOL OFFICE PRODUCTS     125.5\n"
         "PPP         8802       1  VALLEY PLUMBING WHOLESALE  142.18\n"
         "PPP         8802       2  CAPITOL OFFICE PRODUCTS       458\n"},
        {{"-f", "tsv"},
         "department\tyymm\trecord\tvendor\tnumber\n"
         "PPP\t8801\t1\tBLUERIDGE SUPPLY\t373.8\n"
         "PPP\t8801\t2\tCAPITOL OFFICE PRODUCTS\t125.5\n"
         "PPP\t8802\t1\tVALLEY PLUMBING WHOLESALE\t142.18\n"
         "PPP\t8802\t2\tCAPITOL OFFICE PRODUCTS\t458\n"},
        {{"--format", "csv"},
         "department,yymm,record,vendor,number\r\n"
         "PPP,8801,1,BLUERIDGE SUPPLY,373.8\r\n"
         "PPP,8801,2,CAPITOL OFFICE PRODUCTS,125.5\r\n"
         "PPP,8802,1,VALLEY PLUMBING WHOLESALE,142.18\r\n"
         "PPP,8802,2,CAPITOL OFFICE PRODUCTS,458\r\n"},
        {{"-f", "csv", "--no-header", "--lf", "--bom"},
         "\xEF\xBB\xBFPPP,8801,1,BLUERIDGE SUPPLY,373.8\n"
         "PPP,8801,2,CAPITOL OFFICE PRODUCTS,125.5\n"
         "PPP,8802,1,VALLEY PLUMBING WHOLESALE,142.18\n"
         "PPP,8802,2,CAPITOL OFFICE PRODUCTS,458\n"},
        {{"-f", "json"},
         "[\n"
         "  {\"department\": \"PPP\", \"yymm\": 8801, \"record\": 1, \"vendor\": \"BLUERIDGE "
         "SUPPLY\", \"number\": 373.8},\n"
         "  {\"department\": \"PPP\", \"yymm\": 8801, \"record\": 2, \"vendor\": \"CAPITOL "
         "OFFICE PRODUCTS\", \"number\": 125.5},\n"
         "  {\"department\": \"PPP\", \"yymm\": 8802, \"record\": 1, \"vendor\": \"VALLEY "
         "PLUMBING WHOLESALE\", \"number\": 142.18},\n"
         "  {\"department\": \"PPP\", \"yymm\": 8802, \"record\": 2, \"vendor\": \"CAPITOL "
         "OFFICE PRODUCTS\", \"number\": 458}\n"
         "]\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"sql"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.insert(args.end(), {vendorsQuery, sample("8801.PPP"), sample("8802.PPP")});
        const QdlRun r = qdl(args);
        // Index 1 is the format's name in each case that has options, since the format is the
        // first option given. The text case has none, hence the test for empty.
        SCOPED_TRACE(c.options.empty() ? "text" : c.options[1]);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.out, c.out);
    }
}

// The README's examples over the sample purchase orders: the totals by
// department (t3) and by P.O. number (t2).
TEST(QdlSql, TheReadmeExamplesTotalTheSamplePurchaseOrders) {
    struct Case {
        std::string query, out;
    };
    // Both queries add up the same records, so their totals agree: 2698.75 + 1101.3 + 657.89 +
    // 644.45 is 5102.39, and the thirteen sites come to the same sum. When a sample changes, both
    // lists must be worked out again. They are ordered by total, so a changed amount may also move
    // a row.
    const Case cases[] = {
        {"select t3 as department, sum(number) as total from records group by t3 "
         "order by total desc",
         "department  total\n"
         "----------  -------\n"
         "MMM         2698.75\n"
         "RAD          1101.3\n"
         "LEG          657.89\n"
         "DTO          644.45\n"},
        {"select t2 as site, sum(number) as total from records group by t2 "
         "order by total desc",
         "site  total\n"
         "----  ------\n"
         "1009    1250\n"
         "1010   865.3\n"
         "1013  684.12\n"
         "1006     458\n"
         "1001   373.8\n"
         "1007   312.4\n"
         "1008  248.65\n"
         "1003     236\n"
         "1011  219.99\n"
         "1005  142.18\n"
         "1002   125.5\n"
         "1012    96.5\n"
         "1004   89.95\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        const QdlRun r =
            qdl({"sql", c.query, sample("8801.PPP"), sample("8802.PPP"), sample("8803.PPP")});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.out, c.out);
    }
}

TEST(QdlSql, CellsKeepTheirSqlTypesAndColumnNamesAreMadeUnique) {
    // The integer is 2^53 + 1, which a double cannot hold; passed through one it would come out
    // ending in 992. The second column named a becomes a_2, as a JSON object with the same key
    // twice would lose one of them for most readers. The blob x'4142' is written as its bytes, AB.
    const QdlRun r = qdl({"sql", "-f", "json",
                          "select null as n, 7 as a, 2.5 as a, 'x' as t, x'4142' as b, "
                          "9007199254740993 as big"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out,
              "[\n  {\"n\": null, \"a\": 7, \"a_2\": 2.5, \"t\": \"x\", \"b\": \"AB\", "
              "\"big\": 9007199254740993}\n]\n");
}

TEST(QdlSql, QueriesThatAreRefusedRunNothingAndExitTwo) {
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    // The caret's indent is two spaces plus the characters before the place. In "select 1; drop
    // table records" the second statement starts at column 11, so the caret follows 12 spaces. The
    // third of the one-statement cases shows that blanks, comments and lone semicolons are passed
    // over before the place is set, and that the misspelt "selec" is never parsed: the complaint
    // is still about the number of statements.
    const Case cases[] = {
        {{"sql", "select t9 from records"},
         "qdl: sql: no such column: t9 (line 1, column 8)\n"
         "  select t9 from records\n"
         "         ^--- error here\n"},
        {{"sql", "how much did we spend"},
         "qdl: sql: near \"how\": syntax error (line 1, column 1)\n"
         "  how much did we spend\n"
         "  ^--- error here\n"},
        {{"sql", "select 1; drop table records"},
         "qdl: sql: one statement only (line 1, column 11)\n"
         "  select 1; drop table records\n"
         "            ^--- error here\n"},
        {{"sql", "select 1; select 2"},
         "qdl: sql: one statement only (line 1, column 11)\n"
         "  select 1; select 2\n"
         "            ^--- error here\n"},
        {{"sql", "select 1;\n -- then\n ;selec 2"},
         "qdl: sql: one statement only (line 3, column 3)\n"
         "   ;selec 2\n"
         "    ^--- error here\n"},
        {{"sql", "  ; -- nothing\n"}, "qdl: sql: no statement given\n"},
        {{"sql"}, "qdl: sql: no query given\n"},
        {{"sql", "-f", "x", "select 1"},
         "qdl: sql: unknown format 'x' (text, tsv, csv, json or jsonl)\n"},
        {{"sql", "--bom", "select 1"}, "qdl: sql: --bom goes with tsv or csv only\n"},
        {{"sql", "-f", "json", "--bom", "select 1"}, "qdl: sql: --bom goes with tsv or csv only\n"},
        // Control characters of a query come back visible, not to the terminal.
        {{"sql", "select x\x1b[2J"},
         "qdl: sql: unrecognized token: \"^[\" (line 1, column 9)\n"
         "  select x^[[2J\n"
         "          ^--- error here\n"},
    };
    for (const Case& c : cases) {
        // The last argument is the query where there is one, which tells the cases apart in a
        // failure.
        SCOPED_TRACE(c.args.back());
        const QdlRun r = qdl(c.args);
        // No data file is given here, so a mistake in the query is found against the declared
        // tables alone.
        EXPECT_EQ(r.status, usageStatus);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.out, "");
    }
    // A statement, then blanks, semicolons and comments, is one statement.
    const QdlRun one = qdl({"sql", "-f", "csv", "select 1 as n;; -- the end\n/* really */ ;"});
    EXPECT_EQ(one.status, 0);
    EXPECT_EQ(one.out, "n\r\n1\r\n");
}

// A mistake is placed as the sqlite3 shell places it: line and column in the
// message, then the query's line and a caret under the place. The column
// counts characters; the caret stands under the character as it is shown.
TEST(QdlSql, AMistakeIsToldWithItsLineAndColumnAndACaret) {
    struct Case {
        const char* what;
        std::string query, err;
    };
    // Makes a line wider than what is shown. The text before t9 is 8 + 60 + 8 characters, which
    // puts t9 at column 77. The part shown is 30 + 13 + 33 = 76 characters, 38 of them before t9.
    // With the two spaces of indent the caret therefore follows 40 spaces.
    const std::string a60(60, 'a');
    // The column and the caret part ways where a character is shown wider than one cell. After
    // "select" and a tab, t9 is at column 8, but the tab is shown as ^I, so 8 cells precede it and
    // the caret follows 10 spaces. The last two cases get no line, column or caret: input that
    // ends early, and an error that arises only while the query runs.
    const Case cases[] = {
        {"a multi-line query", "select t1,\n       t9\n  from records",
         "qdl: sql: no such column: t9 (line 2, column 8)\n"
         "         t9\n"
         "         ^--- error here\n"},
        {"CR LF lines", "select 1,\r\n  x\r\n",
         "qdl: sql: no such column: x (line 2, column 3)\n"
         "    x\n"
         "    ^--- error here\n"},
        // é is two bytes, € three: t9 is at byte 24, character 20.
        {"letters of two and three bytes",
         "select '\xC3\xA9t\xC3\xA9', '\xE2\x82\xAC', t9 from records",
         "qdl: sql: no such column: t9 (line 1, column 20)\n"
         "  select '\xC3\xA9t\xC3\xA9', '\xE2\x82\xAC', t9 from records\n"
         "                     ^--- error here\n"},
        {"a tab, shown as ^I", "select\tt9 from records",
         "qdl: sql: no such column: t9 (line 1, column 8)\n"
         "  select^It9 from records\n"
         "          ^--- error here\n"},
        {"a line too long for the terminal, cut about the place",
         "select '" + a60 + "' as a, t9, '" + a60 + "' as b from records",
         "qdl: sql: no such column: t9 (line 1, column 77)\n  " + std::string(30, 'a') +
             "' as a, t9, '" + std::string(33, 'a') + "\n" + std::string(40, ' ') +
             "^--- error here\n"},
        {"input that ends too soon: no place", "select 1 +\n", "qdl: sql: incomplete input\n"},
        {"an error while running: no place", "select abs(-9223372036854775808)",
         "qdl: sql: integer overflow\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QdlRun r = qdl({"sql", c.query, sample("8801.PPP")});
        EXPECT_EQ(r.status, usageStatus);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.out, "");
    }
}

TEST(QdlSql, NoStatementReachesAFile) {
    TempDir dir;
    const std::string db = (dir.path() / "x.db").string();
    // Each statement would make, load or point at something in the temporary directory if it were
    // let through. The second is the URI form of attach, with a mode that asks for the file to be
    // created.
    const std::string queries[] = {
        "attach '" + db + "' as x",
        "attach 'file:" + db + "?mode=rwc' as x",
        "vacuum into '" + db + "'",
        "select load_extension('" + db + "')",
        "pragma temp_store_directory = '" + dir.path().string() + "'",
    };
    for (const std::string& q : queries) {
        SCOPED_TRACE(q);
        const QdlRun r = qdl({"sql", q, sample("8801.PPP")});
        EXPECT_EQ(r.status, usageStatus);
        // Only the opening words are compared, since the rest differs with the statement refused.
        EXPECT_TRUE(r.err.starts_with("qdl: sql: ")) << r.err;
        EXPECT_EQ(r.out, "");
    }
    // A refusal in words is not enough: the directory must still be empty, so that a statement
    // which made its file before failing would be caught.
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{});
    // The database in memory is the query's to change.
    const QdlRun r = qdl({"sql", "delete from records", sample("8801.PPP")});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
}

// The files that do not load are told and left out; the tables are there
// whatever loads, even nothing.
TEST(QdlSql, FilesThatDoNotLoadAreToldAndLeftOut) {
    TempDir dir;
    const std::string garbled = (dir.path() / "8899.PPP").string();
    writeFile(garbled, dataFile({"\"1\",\"2\",\"3\",\"4\",\"5\",\"6\",\"lots\""}));
    const std::string missing = (dir.path() / "8898.PPP").string();
    // The counts are subqueries of a select without a table, so one row comes back even when both
    // tables are empty.
    const std::string counts =
        "select (select count(*) from files) as files, (select count(*) from records) as records";

    QdlRun r = qdl({"sql", "-f", "csv", counts});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "files,records\r\n0,0\r\n");

    // Status 1 says that a file was left out while the query still ran and printed its row. A
    // query that cannot run gives usageStatus instead.
    r = qdl({"sql", "-f", "csv", counts, missing});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "qdl: " + missing + ": not found\n");
    EXPECT_EQ(r.out, "files,records\r\n0,0\r\n");

    // The file after the bad one is still read: two files of four records each give 2,8.
    r = qdl({"sql", "-f", "csv", counts, sample("8801.PPP"), garbled, sample("8802.PPP")});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "qdl: " + garbled + ": line 2: record 1, item 7: not a number\n");
    EXPECT_EQ(r.out, "files,records\r\n2,8\r\n");

    // Named twice or thrice, a file is read once and said so once.
    r = qdl({"sql", "-f", "csv", counts, sample("8801.PPP"), sample("8801.PPP"), sample("8802.PPP"),
             sample("8801.PPP")});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "qdl: " + sample("8801.PPP") + ": given more than once; read once\n");
    EXPECT_EQ(r.out, "files,records\r\n2,8\r\n");
}

TEST(QdlSql, FilesRowsNameTheFileAsGivenWithItsDepartmentAndMonth) {
    const std::string query =
        "select file, department, yymm, title, date_line, name1, name6, number_name from files";
    // The file is given as "-" and its bytes as standard input. Such a file has no name to take a
    // department or month from, so both are NULL and come out as empty cells in csv.
    const QdlRun r = qdl({"sql", "-f", "csv", "--lf", query, "-"}, readFile(sample("8801.MMM")));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "file,department,yymm,title,date_line,name1,name6,number_name\n"
              "-,,,MAINTENANCE RECORDS - MAINT SHOP,JANUARY 1988,DATE WORK PERFORMED,"
              "SITE/WORK PERFORMED,NOT USED\n");

    struct Name {
        std::string file;
        std::optional<std::string> department;
        std::optional<int> yymm;
    };
    // The department is what follows the last dot, in capitals, so "data/0912.mmm" gives MMM and
    // "8801.PPP.OLD" gives OLD. The month needs exactly four digits before that dot: "0912" gives
    // the integer 912, while five digits or a letter among them give none. A name that starts or
    // ends with the dot gives neither, and neither does a path that ends in a slash.
    const Name names[] = {
        {"8801.PPP", "PPP", 8801},
        {"data/0912.mmm", "MMM", 912},
        {"1001.FFF", "FFF", 1001},
        {"-", std::nullopt, std::nullopt},
        {"NOTES", std::nullopt, std::nullopt},
        {".8801", std::nullopt, std::nullopt},
        {"12345.PPP", "PPP", std::nullopt},
        {"88A1.PPP", "PPP", std::nullopt},
        {"8801.PPP.OLD", "OLD", std::nullopt},
        {"8801.", std::nullopt, std::nullopt},
        {"8801.PPP/", std::nullopt, std::nullopt},
    };
    for (const Name& n : names) {
        SCOPED_TRACE(n.file);
        EXPECT_EQ(departmentOf(n.file), n.department);
        EXPECT_EQ(yymmOf(n.file), n.yymm);
    }
}

// Quotes, commas, line breaks and CP437 letters (é, ░, ═) go into the
// database as UTF-8 and come out of every format as they went in.
struct SqlAwkwardTexts : ::testing::Test {
    TempDir dir;
    std::string file;
    // The file is made by the program's own writer from a filled store, so quotes and line breaks
    // are laid down as the program itself lays them down. The store holds single CP437 bytes: \x82
    // is é, \xB0 is ░ and \xCD is ═. The seventh field name belongs to the number.
    void SetUp() override {
        RecordStore store;
        store.fieldNames = {"SAY \"WHAT\"", "A, B", "CAF\x82", "", "", "", "COST \xB0"};
        store.dataTitle = "LINES\r\nTWO";
        store.dateLine = "\xCD\xCD";
        store.recordCount = 1;
        store.record(1).text = {
            "He said \"hi\", twice", "line one\r\nline two", "\x82t\xB0", "tab\there", "", ""};
        store.record(1).number = -0.25;
        file = (dir.path() / "8801.PPP").string();
        writeFile(file, dataFileBytes(store));
    }
};

// The first four texts of the record as they must come out, in UTF-8: the one byte \x82 has become
// \xC3\xA9 and \xB0 has become \xE2\x96\x91.
const std::string awkwardTexts[] = {"He said \"hi\", twice", "line one\r\nline two",
                                    "\xC3\xA9t\xE2\x96\x91", "tab\there"};

TEST_F(SqlAwkwardTexts, TextsComeBackThroughEveryFormat) {
    const std::string query = "select t1, t2, t3, t4, number from records";
    const QdlRun csv = qdl({"sql", "-f", "csv", query, file});
    ASSERT_EQ(csv.status, 0) << csv.err;
    std::vector<CsvRow> rows;
    std::string problem;
    // The csv is read back with the program's reader rather than compared as bytes. A line break
    // inside quotes must not start a new row, so there are two rows: the header and the record.
    ASSERT_TRUE(readCsv(csv.out, rows, problem)) << problem;
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].fields,
              (std::vector<std::string>{awkwardTexts[0], awkwardTexts[1], awkwardTexts[2],
                                        awkwardTexts[3], "-0.25"}));

    // In tsv a raw tab or line break would be taken for a separator, so each is written as a
    // backslash and a letter. Quotes mean nothing there and stay as they are.
    EXPECT_EQ(qdl({"sql", "-f", "tsv", "--no-header", query, file}).out,
              "He said \"hi\", twice\tline one\\r\\nline two\t\xC3\xA9t\xE2\x96\x91\ttab\\there\t"
              "-0.25\n");
    EXPECT_EQ(qdl({"sql", "-f", "json", query, file}).out,
              "[\n  {\"t1\": \"He said \\\"hi\\\", twice\", \"t2\": \"line one\\r\\nline two\", "
              "\"t3\": \"\xC3\xA9t\xE2\x96\x91\", \"t4\": \"tab\\there\", \"number\": -0.25}\n]\n");
    // For people, a line break is shown, not made.
    EXPECT_EQ(qdl({"sql", "select t2 from records", file}).out,
              "t2\n--------------------\nline one^M^Jline two\n");

    // Field names, title and date line take a separate way into the files table from the one the
    // records' texts take into theirs, so their conversion and escaping are checked on their own.
    const QdlRun header = qdl({"sql", "-f", "tsv", "--no-header",
                               "select name1, name2, name3, number_name, title, date_line "
                               "from files",
                               file});
    EXPECT_EQ(header.out,
              "SAY \"WHAT\"\tA, B\tCAF\xC3\xA9\tCOST \xE2\x96\x91\tLINES\\r\\nTWO\t"
              "\xE2\x95\x90\xE2\x95\x90\n");
}

TEST_F(SqlAwkwardTexts, TextsComeBackFromTheDatabaseFile) {
    const fs::path db = dir.path() / "out.db";
    const QdlRun r = qdl({"export", "-f", "sqlite", "-o", db.string(), file});
    ASSERT_EQ(r.status, 0) << r.err;
    // The two bars in a row are t5, an empty text: a NULL would read "NULL". typeof shows that the
    // number was stored as a real and not as its text.
    EXPECT_EQ(rowsOf(db, "select t1, t2, t3, t4, t5, number, typeof(number) from records"),
              std::vector<std::string>{awkwardTexts[0] + "|" + awkwardTexts[1] + "|" +
                                       awkwardTexts[2] + "|" + awkwardTexts[3] + "||-0.25|real"});
    // name4 was left empty in the store and is again an empty text, not NULL. The title keeps its
    // CR LF, as a database needs no escapes.
    EXPECT_EQ(rowsOf(db, "select name1, name3, name4, number_name, title from files"),
              std::vector<std::string>{"SAY \"WHAT\"|CAF\xC3\xA9||COST \xE2\x96\x91|LINES\r\nTWO"});
}

struct SqliteExport : ::testing::Test {
    TempDir dir;
    // The path is built from dir, so dir has to stay declared before it: members are initialised
    // in the order of their declaration.
    fs::path db = dir.path() / "orders.db";
    // The extra arguments go after the output option, so they may be data files or further options
    // such as --force.
    std::vector<std::string> exportTo(const fs::path& target, std::vector<std::string> extra = {}) {
        std::vector<std::string> args = {"export", "--format", "sqlite", "--output",
                                         target.string()};
        args.insert(args.end(), extra.begin(), extra.end());
        return args;
    }
};

TEST_F(SqliteExport, WritesBothTablesWhole) {
    // The third file is standard input, named "-", so it has no department or month and shows as
    // NULL in the rows below.
    const QdlRun r = qdl(exportTo(db, {sample("8801.PPP"), sample("8802.PPP"), "-"}),
                         readFile(sample("1001.FFF")));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out + r.err, "");
    // The two indexes are the ones SQLite makes by itself for the primary keys. A table or index
    // added to the export would show here.
    EXPECT_EQ(
        rowsOf(db, "select type, name from sqlite_master order by name"),
        (std::vector<std::string>{"table|files", "table|records", "index|sqlite_autoindex_files_1",
                                  "index|sqlite_autoindex_records_1"}));
    // The last eight characters of the path are the sample's name, which keeps the place of the
    // samples out of the comparison; "-" is shorter and comes back whole. The sums are reals, so a
    // whole one is listed with ".0".
    EXPECT_EQ(rowsOf(db,
                     "select substr(file, -8), department, yymm, count(record), "
                     "sum(number) from files join records using (file) group by file "
                     "order by file"),
              (std::vector<std::string>{"-|NULL|NULL|4|1231727.0", "8801.PPP|PPP|8801|4|825.25",
                                        "8802.PPP|PPP|8802|4|1161.23"}));
    EXPECT_EQ(rowsOf(db,
                     "select typeof(record), typeof(number), t4 from records "
                     "where file like '%8801.PPP' and record = 1"),
              std::vector<std::string>{"integer|real|BLUERIDGE SUPPLY"});
    // Nothing beside it: no temporary file, no journal.
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"orders.db"});
    // The file gets the mode any new file gets, not the temporary file's.
    EXPECT_NE(fs::status(db).permissions() & fs::perms::others_read, fs::perms::none);
}

TEST_F(SqliteExport, AnExistingDatabaseIsReplacedOnlyWithForce) {
    ASSERT_EQ(qdl(exportTo(db, {sample("8801.PPP")})).status, 0);
    const std::string before = readFile(db);

    // The refusal has status 1 and not usageStatus, and the database must be the same byte for
    // byte afterwards.
    QdlRun r = qdl(exportTo(db, {sample("8802.PPP")}));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "qdl: " + db.string() + ": exists; give --force to replace it\n");
    EXPECT_EQ(readFile(db), before);

    r = qdl(exportTo(db, {"--force", sample("8802.PPP")}));
    EXPECT_EQ(r.status, 0) << r.err;
    // With --force the old contents are dropped, not added to: only the second sample is listed.
    EXPECT_EQ(rowsOf(db, "select substr(file, -8) from files"),
              std::vector<std::string>{"8802.PPP"});
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"orders.db"});
}

TEST_F(SqliteExport, AFileThatDoesNotLoadIsLeftOut) {
    const std::string garbled = (dir.path() / "8899.PPP").string();
    // The header announces 2 records and one follows, so the file as a whole is refused, including
    // the record that could be read.
    writeFile(garbled,
              "\"AMOUNT\",2,\"T\",7,\"A\",\"B\",\"C\",\"D\",\"E\",\"F\",\"G\"\r\n"
              "\"1\",\"2\",\"3\",\"4\",\"5\",\"6\",7\r\n");
    // The bad file and the repeated one stand among good ones. The database is still written, the
    // messages follow the order of the arguments, and status 1 comes from the bad file: a repeated
    // name alone gives 0 in qdl sql.
    const QdlRun r =
        qdl(exportTo(db, {sample("8801.PPP"), garbled, sample("8802.PPP"), sample("8802.PPP")}));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "qdl: " + garbled +
                         ": the header announces 2 records, the file holds 1\n"
                         "qdl: " +
                         sample("8802.PPP") + ": given more than once; read once\n");
    EXPECT_EQ(rowsOf(db, "select count(*) from files union all select count(*) from records"),
              (std::vector<std::string>{"2", "8"}));
}

TEST_F(SqliteExport, OutputThatCannotBeWrittenLeavesNothing) {
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    const std::string nowhere = (dir.path() / "nowhere" / "x.db").string();
    // The directory and /dev/null exist, so --force is given with them; that way the refusal is
    // about what kind of file they are and not about replacing one. The last two cases are
    // mistakes in the command itself, found before the database is made.
    const Case cases[] = {
        {{"export", "-f", "sqlite", sample("8801.PPP")},
         "qdl: export: --format sqlite writes a file; give --output FILE.db\n"},
        {{"export", "-f", "sqlite", "-o", nowhere, sample("8801.PPP")},
         "qdl: " + nowhere + ": cannot be written: No such file or directory\n"},
        {{"export", "-f", "sqlite", "-o", dir.path().string(), "--force", sample("8801.PPP")},
         "qdl: " + dir.path().string() + ": cannot be written: is a directory\n"},
        {{"export", "-f", "sqlite", "-o", "/dev/null", "--force", sample("8801.PPP")},
         "qdl: /dev/null: cannot be written: not a regular file\n"},
        {{"export", "-f", "sqlite", "-o", db.string()}, "qdl: export: no data file given\n"},
        {{"export", "-f", "sqlite", "-o", db.string(), "--bom", sample("8801.PPP")},
         "qdl: export: --bom is for csv; a database takes no byte-order mark\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.err);
        const QdlRun r = qdl(c.args);
        EXPECT_EQ(r.status, usageStatus);
        EXPECT_EQ(r.err, c.err);
    }
    // None of the failed runs may leave a database or a temporary behind in the directory.
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{});
}

// qdl sql's tables against the real ones export --format sqlite makes, over
// the same few hundred files: every query gives the same rows, including
// the joins that would take minutes were each lookup a scan.
struct SqlTablesLikeRealOnes : ::testing::Test {
    // These are static so that the 200 files are written and loaded once for all tests of the
    // fixture. The tests share the databases and may only read from them.
    static inline TempDir dir;
    static inline std::vector<std::string> files;
    static inline RecordDatabase real;
    static inline RecordTables tables;
    // What the tables read from and tell on, as long as they are there.
    static inline std::istringstream tablesIn;
    static inline std::ostringstream tablesErr;
    static inline bool tablesLoaded = false;

    // Writes the files, then loads the same list into both databases. The real tables are filled
    // here. The virtual ones may leave files unread until a query reaches them, so their messages
    // and their loaded flag are complete only after readRest().
    static void SetUpTestSuite() {
        RecordStore store;
        store.fieldNames = {"DATE", "P.O.", "DEPT", "VENDOR", "ITEM", "NOTE", "AMOUNT"};
        store.dataTitle = "ORDERS";
        store.dateLine = "1988";
        int k = 0;
        for (int f = 0; f < 200; ++f) {
            char name[16];
            // Gives 8801.mmm, 8802.PPP, 8803.PPP, 8804.mmm and so on up to number 9000. Every
            // third extension is in small letters, so that the department has to be put in
            // capitals for the query on 'MMM' to match.
            std::snprintf(name, sizeof name, "%04d.%s", 8801 + f, f % 3 ? "PPP" : "mmm");
            // A file of no records among the others, and names without a month.
            store.recordCount = f == 7 ? 0 : 120;
            // k counts on across the files while i starts again in each. With 199 files of 120
            // records it reaches 23880, so in k % 12000 the values 0 to 11879 come twice and 11880
            // to 11999 once.
            for (int i = 1; i <= store.recordCount; ++i, ++k) {
                store.record(i).text = {
                    std::to_string(880100 + i % 28),
                    std::to_string(k % 12000),  // most come twice
                    k % 5 ? "MMM" : "CAF\x82",       "SUPPLY " + std::to_string(i % 17),
                    i % 2 ? "" : "BALLASTS, \"2\"",  std::to_string(i)};
                // The four kinds of number give the comparisons something to find: zero, minus
                // zero, a multiple of 1.25 such as 2.5 for i = 2, and a whole number such as 7 for
                // i = 7. SQLite holds zero and minus zero equal, so looking for either must find
                // both.
                store.record(i).number = i % 4 == 0   ? 0
                                         : i % 4 == 1 ? -0.0
                                         : i % 4 == 2 ? i * 1.25
                                                      : i;
            }
            const std::string path = (dir.path() / (f == 11   ? "NOTES"
                                                    : f == 12 ? "12345.PPP"
                                                              : name))
                                         .string();
            writeFile(path, dataFileBytes(store));
            files.push_back(path);
        }
        files.push_back(files[3]);  // read once
        std::istringstream in;
        std::ostringstream err;
        std::string problem;
        bool allLoaded = false;
        // The steps that can fail are asserted, because the tests would otherwise compare two
        // empty databases and learn nothing.
        ASSERT_TRUE(real.open({}, problem)) << problem;
        ASSERT_TRUE(real.addFiles(files, in, err, allLoaded, problem)) << problem;
        ASSERT_TRUE(tables.open(problem)) << problem;
        tables.addFiles(files, tablesIn, tablesErr, tablesLoaded);
    }
    static void TearDownTestSuite() {
        std::string ignored;
        real.close(ignored);
    }
};

// The rows, sorted, each cell with its type: i:7, r:0.5, t:text, null.
std::vector<std::string> typedRows(sqlite3* db, const std::string& query) {
    // Works on an open handle, so the same code reads both kinds of tables. The type marks keep
    // apart what would look alike as text, such as the integer 7, the real 7 and the text '7'.
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, query.c_str(), -1, &s, nullptr) != SQLITE_OK)
        return {sqlite3_errmsg(db)};
    std::vector<std::string> rows;
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        std::string row;
        for (int c = 0; c < sqlite3_column_count(s); ++c) {
            char real[32];
            switch (sqlite3_column_type(s, c)) {
                case SQLITE_INTEGER:
                    row += "i:" + std::to_string(sqlite3_column_int64(s, c));
                    break;
                case SQLITE_FLOAT:
                    // Seventeen digits are enough to tell any two doubles apart, so a difference
                    // in the last bit shows. The longest such number, with its sign, exponent and
                    // the "r:" before it, fits in 32 bytes.
                    std::snprintf(real, sizeof real, "r:%.17g", sqlite3_column_double(s, c));
                    row += real;
                    break;
                case SQLITE_NULL:
                    row += "null";
                    break;
                // Texts and blobs both come here and get the same mark. The text is fetched before
                // the byte count, so that the count belongs to it.
                default:
                    row +=
                        "t:" + std::string(reinterpret_cast<const char*>(sqlite3_column_text(s, c)),
                                           std::size_t(sqlite3_column_bytes(s, c)));
            }
            row += '|';
        }
        rows.push_back(row);
    }
    // A query that fails halfway gets its message as one more row, so it cannot pass for a shorter
    // result.
    if (rc != SQLITE_DONE) rows.push_back(sqlite3_errmsg(db));
    sqlite3_finalize(s);
    // An index and a scan may give the same rows in different orders, and the queries compared set
    // no order. Sorting makes the comparison one of contents alone.
    std::sort(rows.begin(), rows.end());
    return rows;
}

TEST_F(SqlTablesLikeRealOnes, EveryQueryGivesTheSameRows) {
    struct Case {
        // Not explicit, so that the list below can hold bare query strings; only a query that is
        // meant to find nothing is written in braces with false.
        Case(const char* q, bool m = true) : query(q), matches(m) {}
        std::string query;
        bool matches;
    };
    // The joins have known sizes. The 11880 values of t2 that come twice give 23760 ordered pairs
    // of different rows, and half that many with a.rowid < b.rowid. The two records of a pair lie
    // 12000 apart, which is exactly 100 files of 120, so their t6 agrees as well. The lookups turn
    // on SQLite's column affinity: against the text column t2, 1009 becomes '1009' and matches,
    // while 1009.0 becomes '1009.0' and does not.
    const Case cases[] = {
        "select name, type, cid from pragma_table_info('records')",
        "select name, type, cid from pragma_table_info('files')",
        "select rowid, * from files",
        "select count(*), sum(number), min(rowid), max(rowid) from records",
        // The joins: on the file, on a text of each side, on two texts.
        "select r.rowid, f.rowid, f.department, f.yymm, r.record from records r "
        "join files f using (file)",
        "select f.yymm, count(*) from files f join records r on r.file = f.file "
        "where f.department = 'PPP' group by f.yymm",
        "select a.rowid, b.rowid from records a join records b on a.t2 = b.t2 "
        "where a.rowid <> b.rowid",
        "select a.rowid, b.rowid from records a join records b on a.t2 = b.t2 and a.t6 = b.t6 "
        "and a.rowid < b.rowid",
        "select count(*) from records a join records b on a.t2 is b.t2 and a.record = b.record",
        // A lookup for every kind of value against every kind of column; a
        // value of another type, or another collation, compares as SQLite
        // compares it.
        "select rowid from records where file = (select file from files where rowid = 5)",
        "select rowid from records where t2 = 1009",
        "select rowid from records where t2 = '1009'",
        {"select rowid from records where t2 = 1009.0", false},
        "select rowid from records where t3 = 'CAF\xC3\xA9'",
        "select rowid from records where t3 = 'caf\xC3\xA9' collate nocase",
        "select rowid from records where t5 = ''",
        {"select rowid from records where t5 is null", false},
        "select rowid from records where record = 3",
        "select rowid from records where record = 3.0",
        "select rowid from records where record = '3'",
        {"select rowid from records where record = 3.5", false},
        "select rowid from records where number = 7",
        "select rowid from records where number = 7.0",
        "select rowid from records where number = 2.5",
        "select rowid from records where number = '7'",
        "select rowid from records where number = 0",
        "select rowid from records where number = -0.0",
        {"select rowid from records where number = x'00'", false},
        {"select rowid from records where number = null", false},
        "select rowid from records where rowid = 121",
        "select rowid from records where rowid = '121'",
        {"select rowid from records where rowid = 0 or rowid = 9999999", false},
        "select rowid from records where file in (select file from files where yymm is null)",
        "select rowid from records where file in ('nowhere', (select file from files where rowid = "
        "9))",
        "select file from files where department = 'MMM'",
        "select file from files where department is null",
        "select file from files where yymm = 8803",
        "select file from files where yymm is null",
        "select file, yymm from files where yymm = '8803'",
        "select file from files where title = 'ORDERS' and name6 = 'NOTE'",
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        const std::vector<std::string> expected = typedRows(real.handle(), c.query);
        // Guards the test data itself: if a query that should find rows found none, the two empty
        // results would agree and the comparison would prove nothing.
        EXPECT_EQ(expected.empty(), !c.matches);
        EXPECT_EQ(typedRows(tables.handle(), c.query), expected);
    }
    // The queries reached every file, the one named twice read once.
    ASSERT_TRUE(tables.readRest());
    EXPECT_TRUE(tablesLoaded);
    EXPECT_EQ(tablesErr.str(), "qdl: " + files[3] + ": given more than once; read once\n");
}

// The tables are declared from one description: the exported database's
// schema is as sqlite3's .schema prints it, the virtual tables have the same
// columns without the keys.
TEST(QdlSql, BothKindsOfTablesAreDeclaredFromOneDescription) {
    // The keys belong to the real tables only. SQLite takes just the columns from a virtual
    // table's declaration and ignores its name, so x serves for both. A column added to the
    // description must be added to both expected texts.
    EXPECT_STREQ(databaseSchema,
                 "CREATE TABLE files(file TEXT PRIMARY KEY, department TEXT, yymm INTEGER, "
                 "title TEXT, date_line TEXT, name1 TEXT, name2 TEXT, name3 TEXT, name4 TEXT, "
                 "name5 TEXT, name6 TEXT, number_name TEXT);\n"
                 "CREATE TABLE records(file TEXT, record INTEGER, t1 TEXT, t2 TEXT, t3 TEXT, "
                 "t4 TEXT, t5 TEXT, t6 TEXT, number REAL, PRIMARY KEY(file, record));\n");
    EXPECT_EQ(virtualTableSql(recordsSql),
              "CREATE TABLE x(file TEXT, record INTEGER, t1 TEXT, t2 TEXT, t3 TEXT, t4 TEXT, "
              "t5 TEXT, t6 TEXT, number REAL)");
    EXPECT_EQ(virtualTableSql(filesSql),
              "CREATE TABLE x(file TEXT, department TEXT, yymm INTEGER, title TEXT, "
              "date_line TEXT, name1 TEXT, name2 TEXT, name3 TEXT, name4 TEXT, name5 TEXT, "
              "name6 TEXT, number_name TEXT)");
}

// Files in every form the program reads, each read by the tables in place
// or through the program's parse, give the rows and the words the real
// tables get from the program's parse alone.
TEST(QdlSql, EveryFormOfAFileGivesTheRowsOfTheProgramsParse) {
    // The header announces two records, so most files below are this header and two rows. The row
    // stops after the comma before its number, which lets each file try its own spelling of the
    // number.
    const std::string header = "\"N\",2,\"T\",7,\"A\",\"B\",\"C\",\"D\",\"E\",\"F\",\"L\"\r\n";
    const std::string row = "\"1\",\"2\",\"3\",\"4\",\"5\",\"6\",";
    // The first 16 files load and the last 7 do not. Some pairs mark a limit: a text of 255
    // characters loads and one of 256 does not; bytes after the announced records are ignored,
    // while a missing record is an error. A count of 2.9 is met by two records, and a count of 0
    // or -1 by none.
    const std::string files[] = {
        header + row + "1.5\r\n" + row + "-2\r\n",
        header + row + "1.5\n" + row + "-2\n",      // LF only
        header + row + "1.5\r" + row + "-2\r",      // CR only
        header + row + "1.5\r\n\n\n" + row + "-2",  // extra LFs; no end
        header + row + "+3\r\n" + row + "1E3\r\n",  // numbers the long way
        header + row + "\r\n" + row + " 7 \r\n",    // empty, blanks
        header + row + "12345678901234567\r\n" + row + ".25\r\n",
        header + "\"1\" ,\"2\"\t,  \"3\",4,\"5\"  ,\"6\",1\r\n" + row + "2\r\n",
        header + "\"A \"\"Q\"\"\",\"\",\"\",\"\",\"\",\"\",1\r\n" + row + "2\r\n",
        header + "\"\x82\xB0\",\"\",\"\",\"\",\"\",\"\",1\r\n" + row + "2\r\n",
        header + "\"" + std::string(255, 'X') + "\",\"\",\"\",\"\",\"\",\"\",1\r\n" + row + "2\r\n",
        header + row + "1\r\n" + row + "2\r\nTRAILING, \"BYTES\r\n",
        "\"N\",2.9,\"T\",7,\"A\",\"B\",\"C\",\"D\",\"E\",\"F\",\"L\"\r\n" + row + "1\r\n" + row +
            "2\r\n",
        "\"N\",0,\"T\",7,\"A\",\"B\",\"C\",\"D\",\"E\",\"F\",\"L\"\r\n",
        "\"N\",-1,\"T\",7,\"A\",\"B\",\"C\",\"D\",\"E\",\"F\",\"L\"",
        "N,2,T,7,A,B,C,D,E,F,L\r\nA,B,C,D,E,F,1\r\nG,H,I,J,K,L,2\r\n",
        // Files that do not load, each told as the program tells it.
        header + "\"" + std::string(256, 'X') + "\",\"\",\"\",\"\",\"\",\"\",1\r\n" + row + "2\r\n",
        header + row + "1\r\n",
        header + row + "1\r\n" + row,
        header + row + "X1\r\n" + row + "2\r\n",
        header + row + "1\r\n\"1\",\"2",
        "\"N\",X,\"T\"",
        "",
    };
    TempDir dir;
    std::vector<std::string> names;
    for (std::size_t i = 0; i < std::size(files); ++i) {
        // Starting at 10 keeps the number at two digits, so the 23 files are 8801.P10 to 8801.P32,
        // each with a name of its own.
        names.push_back((dir.path() / ("8801.P" + std::to_string(10 + i))).string());
        writeFile(names.back(), files[i]);
    }
    RecordDatabase real;
    RecordTables tables;
    std::istringstream in, tablesIn;
    std::ostringstream err, tablesErr;
    std::string problem;
    // Both flags start as true, so that finding the second one false later shows that the failures
    // were reported through it.
    bool allLoaded = true, tablesLoaded = true;
    ASSERT_TRUE(real.open({}, problem)) << problem;
    ASSERT_TRUE(real.addFiles(names, in, err, allLoaded, problem)) << problem;
    ASSERT_TRUE(tables.open(problem)) << problem;
    tables.addFiles(names, tablesIn, tablesErr, tablesLoaded);
    // The rowid is compared along with the columns: a file that does not load must leave no gap in
    // the numbering of either table.
    for (const char* query : {"select rowid, * from records", "select rowid, * from files"}) {
        SCOPED_TRACE(query);
        EXPECT_EQ(typedRows(tables.handle(), query), typedRows(real.handle(), query));
    }
    ASSERT_TRUE(tables.readRest());
    const std::string told = err.str();
    EXPECT_EQ(tablesErr.str(), told);
    EXPECT_FALSE(tablesLoaded);
    // One line for each of the 7 files that do not load. A form added to the list above that fails
    // to load has to be counted here, and one that stops loading by mistake is caught here.
    EXPECT_EQ(std::count(told.begin(), told.end(), '\n'), 7) << told;
    std::string ignored;
    real.close(ignored);
}

// The same through qdl sql, whose plan is made once the files are read.
TEST_F(SqlTablesLikeRealOnes, QdlSqlJoinsByIndex) {
    // In the join on t2 a value that comes twice gives four pairs and a single one gives one:
    // 11880 * 4 + 120 = 47640. The second count is the 23880 records, as each belongs to one file.
    const std::string query =
        "select (select count(*) from records a join records b on a.t2 = b.t2) as pairs, "
        "(select count(*) from records join files using (file)) as records";
    std::vector<std::string> args = {"sql", "-f", "csv", "--no-header", query};
    args.insert(args.end(), files.begin(), files.end());
    const QdlRun r = qdl(args);
    EXPECT_EQ(r.status, 0);
    const std::vector<std::string> expected = typedRows(real.handle(), query);
    ASSERT_EQ(expected.size(), 1u);
    // Turns the csv line into the form typedRows gives: "47640,23880" and CR LF become
    // "i:47640|i:23880|". The first number is cut at the comma, the second between the comma and
    // the CR.
    EXPECT_EQ("i:" + r.out.substr(0, r.out.find(',')) + "|i:" +
                  r.out.substr(r.out.find(',') + 1, r.out.find('\r') - r.out.find(',') - 1) + "|",
              expected[0]);
}

// The files are read as the query reaches them, yet a file that does not
// load is told, and left out of the rowids, as when all were read first; one
// the query never reaches is told once it is done.
TEST(QdlSql, FilesAreReadAsTheQueryReachesThem) {
    TempDir dir;
    const std::string garbled = (dir.path() / "8899.PPP").string();
    writeFile(garbled, dataFile({"\"1\",\"2\",\"3\",\"4\",\"5\",\"6\",\"lots\""}));
    const std::string missing = (dir.path() / "8898.PPP").string();
    const std::string second = sample("8802.PPP");
    struct Case {
        std::string query, out;
    };
    // The rowids count only records that load. The first sample holds 1 to 4; the bad, the missing
    // and the repeated file add none, so the last file starts at 5 and rowid 99 finds nothing. In
    // files it is number 2 for the same reason. The join on t2 gives 8, as the eight records have
    // different numbers and each meets only itself.
    const Case cases[] = {
        {"select 1 as one", "one\r\n1\r\n"},
        {"select rowid, record, t2 from records where rowid in (4, 5, 99)",
         "rowid,record,t2\r\n4,4,1004\r\n5,1,1005\r\n"},
        {"select rowid, yymm from files where rowid = 2", "rowid,yymm\r\n2,8802\r\n"},
        {"select count(*) as n from records where file = '" + second + "'", "n\r\n4\r\n"},
        {"select count(*) as n from records where file = 'nowhere'", "n\r\n0\r\n"},
        {"select f.yymm, count(*) as n from files f join records r using (file) group by 1",
         "yymm,n\r\n8801,4\r\n8802,4\r\n"},
        {"select (select count(*) from records a join records b on a.t2 = b.t2) as n",
         "n\r\n8\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        const QdlRun r = qdl({"sql", "-f", "csv", c.query, sample("8801.PPP"), garbled, missing,
                              sample("8801.PPP"), second});
        EXPECT_EQ(r.status, 1);
        // The same words in the same order for every query, including "select 1", which touches no
        // table: the messages depend on the files given and not on how far the query read.
        EXPECT_EQ(r.err, "qdl: " + garbled + ": line 2: record 1, item 7: not a number\n" +
                             "qdl: " + missing + ": not found\n" + "qdl: " + sample("8801.PPP") +
                             ": given more than once; read once\n");
        EXPECT_EQ(r.out, c.out);
    }
}

// A file named again by another path is read once and told once for that
// name, however often it comes; a file of two names that does not load is
// told once, by its first.
TEST(QdlSql, AFileOfTwoNamesIsReadOnce) {
    TempDir dir;
    const std::string garbled = (dir.path() / "8899.PPP").string();
    writeFile(garbled, dataFile({"\"1\",\"2\",\"3\",\"4\",\"5\",\"6\",\"lots\""}));
    const std::string first = sample("8801.PPP");
    // Leads out of the samples directory and back in, so it holds only while that directory is
    // called samples.
    const std::string other = sample("../samples/8801.PPP");
    const std::string garbledToo = (dir.path() / "." / "8899.PPP").string();
    // The sample comes four times under two names, the bad file twice under two. One copy of the
    // sample is read: 4 records, and one distinct file name, the first one given.
    const QdlRun r = qdl({"sql", "-f", "csv", "--no-header",
                          "select count(*), count(distinct file) from records", first, other,
                          garbled, other, garbledToo, first});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "qdl: " + other + ": the same file as " + first + "; read once\n" +
                         "qdl: " + garbled + ": line 2: record 1, item 7: not a number\n" +
                         "qdl: " + garbledToo + ": the same file as " + garbled + "; read once\n" +
                         "qdl: " + first + ": given more than once; read once\n");
    EXPECT_EQ(r.out, "4,1\r\n");
}

// SQLite's heap is held, so that a query that would take more fails in
// SQLite's words rather than taking the machine's memory; --memory moves it,
// and the length of a value with it.
TEST(QdlSql, AQueryThatWantsTooMuchMemoryFails) {
    struct Case {
        std::vector<std::string> options;
        std::string query;
        int status;
        std::string out, err;
    };
    const std::string outOfMemory = "qdl: sql: out of memory\n";
    const std::string refused =
        "qdl: --memory takes a size from 8M to 1T, such as 256M or 1G, not '";
    // Two limits are at work. A printf of 30,000,000 characters fits the usual heap but not one of
    // 8M, and fails for want of memory. A zeroblob whose length alone is asked for takes hardly
    // any memory, so at 8M it fails by the limit on the length of a value, in other words. The
    // size may be given in small letters and after an equals sign; one below the range, with an
    // unknown unit, without digits or too large to read is refused.
    const Case cases[] = {
        {{}, "select length(printf('%.*c', 999999999, 'x')) as n", usageStatus, "", outOfMemory},
        {{}, "select length(printf('%.*c', 30000000, 'x')) as n", 0, "n\r\n30000000\r\n", ""},
        {{"--memory", "8M"},
         "select length(printf('%.*c', 30000000, 'x')) as n",
         usageStatus,
         "",
         outOfMemory},
        // A blob of zeros takes memory only when it is written out.
        {{}, "select zeroblob(300000000) as z", usageStatus, "", outOfMemory},
        {{}, "select length(zeroblob(20000000)) as n", 0, "n\r\n20000000\r\n", ""},
        {{"--memory=8m"},
         "select length(zeroblob(20000000)) as n",
         usageStatus,
         "",
         "qdl: sql: string or blob too big\n"},
        {{"--memory", "7M"}, "select 1", usageStatus, "", refused + "7M'\n"},
        {{"--memory", "2X"}, "select 1", usageStatus, "", refused + "2X'\n"},
        {{"--memory", "M"}, "select 1", usageStatus, "", refused + "M'\n"},
        {{"--memory", "99999999999999999999"},
         "select 1",
         usageStatus,
         "",
         refused + "99999999999999999999'\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"sql", "-f", "csv"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.push_back(c.query);
        SCOPED_TRACE(c.query);
        const QdlRun r = qdl(args);
        EXPECT_EQ(r.status, c.status);
        // Compares the first line only. For a query that succeeds err is empty; npos + 1 wraps to
        // 0, which gives the empty text expected.
        EXPECT_EQ(r.err.substr(0, r.err.find('\n') + 1), c.err);
        EXPECT_EQ(r.out, c.out);
    }
}

// Ctrl-C stops a query that would run for ever: SQLite's interrupt, told,
// status 130. Sent again until it is caught: the child ignores it until qdl
// takes it.
TEST(QdlSql, CtrlCInterruptsARunningQuery) {
    // Brings the child's error text back to the parent, which can see nothing else of what qdl
    // said there.
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    // Blocked across the fork, so that the child ignores one sent before it
    // is ready rather than die of it.
    sigset_t interrupt, before;
    sigemptyset(&interrupt);
    sigaddset(&interrupt, SIGINT);
    sigprocmask(SIG_BLOCK, &interrupt, &before);
    const pid_t child = fork();
    // The order matters: the signal is ignored before it is unblocked, so one that came in
    // meanwhile is thrown away. The child then runs qdl itself and leaves by _exit, so that it
    // does not go on with the other tests.
    if (child == 0) {
        close(pipeEnds[0]);
        signal(SIGINT, SIG_IGN);
        sigprocmask(SIG_SETMASK, &before, nullptr);
        const QdlRun r = qdl({"sql",
                              "with recursive n(i) as (select 1 union all select i + 1 from n) "
                              "select count(*) from n",
                              sample("8801.PPP")});
        const ssize_t written = write(pipeEnds[1], r.err.data(), r.err.size());
        // Status 99 marks an error text that was not written whole, so that it cannot be taken for
        // a status of qdl.
        _exit(written == ssize_t(r.err.size()) ? r.status : 99);
    }
    // The mask is put back before the fork is checked, so that a failed fork does not leave SIGINT
    // blocked for the tests that follow.
    sigprocmask(SIG_SETMASK, &before, nullptr);
    ASSERT_NE(child, -1);
    // The parent must give up its own writing end, or the read loop below would never see the end
    // of the pipe.
    close(pipeEnds[1]);
    int status = 0;
    // waitpid gives 0 while the child runs, so a signal goes out every 200 ms until it has ended.
    // After 100 rounds it is killed outright, which the check for a normal exit then reports.
    // Without that limit a query that ignored the interrupt would hang the test.
    for (int tries = 0; waitpid(child, &status, WNOHANG) == 0; ++tries) {
        if (tries == 100) kill(child, SIGKILL);  // 20 s: not interrupted
        kill(child, SIGINT);
        usleep(200 * 1000);
    }
    std::string err;
    char buffer[256];
    // Reading only after the child has ended is enough, as the message is one short line that fits
    // in the pipe's buffer and does not hold up the child's write.
    for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        err.append(buffer, std::size_t(n));
    close(pipeEnds[0]);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 130);
    EXPECT_EQ(err, "qdl: sql: interrupted\n");
}

TEST(QdlSql, RowsCanBeDeletedButNotAddedOrChanged) {
    struct Case {
        std::string query;
        int status;
        std::string err;
    };
    // Deleting works on both tables, while changing or adding a row is refused in SQLite's words
    // and with usageStatus.
    const Case cases[] = {
        {"delete from records where record > 1", 0, ""},
        {"delete from files", 0, ""},
        {"update records set number = 0", usageStatus,
         "qdl: sql: table records may not be modified\n"},
        {"insert into files(file) values ('8899.PPP')", usageStatus,
         "qdl: sql: table files may not be modified\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        const QdlRun r = qdl({"sql", c.query, sample("8801.PPP")});
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.out, "");
    }
}

TEST(QdlSqlOutput, WritesTheResultFileWhole) {
    TempDir dir;
    const fs::path out = dir.path() / "totals.csv";
    QdlRun r = qdl({"sql", "-f", "csv", "-o", out.string(), "select count(*) as n from records",
                    sample("8801.PPP")});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(readFile(out), "n\r\n4\r\n");

    // A query that fails as it runs leaves the old file.
    r = qdl({"sql", "-f", "csv", "-o", out.string(),
             "select abs(-9223372036854775807 - 1) from records", sample("8801.PPP")});
    EXPECT_EQ(r.status, usageStatus);
    EXPECT_EQ(r.err, "qdl: sql: integer overflow\n");
    EXPECT_EQ(readFile(out), "n\r\n4\r\n");
    // The failed write must not leave its temporary beside the old result.
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"totals.csv"});

    const std::string nowhere = (dir.path() / "nowhere" / "x.csv").string();
    r = qdl({"sql", "-o", nowhere, "select 1"});
    EXPECT_EQ(r.status, usageStatus);
    EXPECT_EQ(r.err, "qdl: " + nowhere + ": cannot be written: No such file or directory\n");
}

}  // namespace
}  // namespace quendal::qdl::test
