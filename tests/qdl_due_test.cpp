// qdl due: the flag files walked as the program walks them, the program's due
// test against --date, a block per due record for people and rows for
// programs, the output file, and the exit status.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "qdl_run.h"

namespace quendal::qdl::test {
namespace {

namespace fs = std::filesystem;

// Builds one record as dataFile takes it: six quoted texts, the first two filled, then the number
// without quotes. The number is pasted in as text, so a test can write 0, -5 or 240101.5 exactly.
// The first text goes in as it stands, so it must hold no quote of its own. flag("ROOF", "240101")
// gives "ROOF","SITE","","","","",240101.
std::string flag(const std::string& first, const std::string& due) {
    return "\"" + first + "\",\"SITE\",\"\",\"\",\"\",\"\"," + due;
}

// Makes the bytes of a QDLCOLOR.DAT: one line holding the number of the first flag file, then one
// line for each department with its extension. The walk begins at the start number for each
// extension.
std::string settings(const std::string& start, const std::vector<std::string>& extensions) {
    std::string s = "15,1,15,1,15,4,15,1,\"" + start + "\",\"C\"\r\n";
    // Twenty department lines are written however few extensions the caller gives, the rest filled
    // up with "*". An extension given as "" stays empty and does not turn into "*", so a test can
    // have both kinds of unused department.
    for (std::size_t d = 0; d < 20; ++d)
        s += "\"  DEPARTMENT        \",\"" + (d < extensions.size() ? extensions[d] : "*") +
             "\"\r\n";
    return s;
}

// The first line of each block: "1011.FFF #1  due 2024-12-31".
std::string heads(const std::string& text) {
    std::string out;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find('\n', at);
        const std::string line = text.substr(at, end - at);
        // Relies on the layout of the blocks: the head line starts in the first column, the text
        // lines are indented by two blanks, and an empty line parts the blocks. What is left is
        // the head lines alone, in the order they were printed.
        if (!line.empty() && line[0] != ' ') out += line + "\n";
        // This must come before the step to the next line: npos + 1 wraps to 0, so a last line
        // without a line feed would send the loop back to the start for ever.
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return out;
}

// Collects one column of the rows, counted from 0 and with the header's name first, each field
// followed by a bar. Fields are split at every comma without regard to quotes, so it suits only
// rows whose fields up to the wanted one hold no comma.
std::string column(const std::string& csv, std::size_t index) {
    std::string out;
    std::istringstream lines(csv);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string field;
        // The body is empty because getline itself leaves the field in place; after the last turn
        // the field at the wanted index is the one kept.
        for (std::size_t i = 0; i <= index && std::getline(fields, field, ','); ++i) {
        }
        // Lines are split at the line feed, so the CR of a CR LF is still on the last field of a
        // row and would otherwise get into the comparison.
        if (!field.empty() && field.back() == '\r') field.pop_back();
        out += field + "|";
    }
    return out;
}

// Flag files of FFF over the year's turn, 1011 to 1101, with 1102 missing and
// a 1103 that the walk must never reach; and two files of GGG.
struct DueFixture : ::testing::Test {
    TempDir dir;
    std::string data;
    void SetUp() override {
        data = dir.path().string();
        // FFF is named twice, and "*" and the empty extension stand among the real ones. The tests
        // expect FFF's files once, at its first place, and nothing from the other two.
        put("QDLCOLOR.DAT", settings("1011", {"FFF", "*", "GGG", "FFF", ""}));
        // Of these four records only PUMP is due on 2024-12-31. The numbers 0 and -5 are due on no
        // date tried here, and JAN joins on 2025-01-15, where its head must say #4, as records
        // that are not due are counted too.
        put("1011.FFF", dataFile({flag("PUMP", "241231"), flag("NEVER", "0"), flag("MINUS", "-5"),
                                  flag("JAN", "250115")}));
        put("1012.FFF", dataFile({flag("TOWER", "240601")}));
        // LATE is shown as 1999-12-31 when listed, yet the tests expect it not to be due in 2024.
        // That fits a comparison of the bare numbers: 2024-12-31 is 241231, and 991231 is greater.
        put("1101.FFF", dataFile({flag("ROOF", "240101"), flag("LATE", "991231")}));
        put("1103.FFF", dataFile({flag("UNREACHED", "100101")}));
        put("1011.GGG", dataFile({flag("GATE", "240301")}));
        // The extension is in lower case on disk, but the output is expected to name the file
        // 1012.GGG: the walk finds the file in either case and prints the name in capitals.
        put("1012.ggg", dataFile({flag("LOWER CASE NAME", "240302")}));
    }
    // Tests call this again under a name already in use to replace one of the fixture's files
    // before they run the command.
    void put(const std::string& name, const std::string& bytes) {
        writeFile(dir.path() / name, bytes);
    }
    // Puts the command name in front and the data directory at the end, so callers pass only
    // options. The arguments are taken by value, so a list that a test uses for several runs is
    // not changed.
    QdlRun due(std::vector<std::string> args) {
        args.insert(args.begin(), "due");
        args.push_back(data);
        return qdl(args);
    }
    std::string stopsAt(const std::string& name) {
        return "qdl: " + (dir.path() / name).string() + ": cannot be read; the walk stops here\n";
    }
};

TEST_F(DueFixture, ABlockForEachDueRecordInWalkOrder) {
    const QdlRun r = due({"--date", "2024-12-31"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    // The order is that of the walk, not of the due dates: department by department, and within
    // one from 1012 on to 1101, the first month of the next year. Texts that are empty get no line
    // in the block.
    EXPECT_EQ(r.out,
              "1011.FFF #1  due 2024-12-31\n  F1: PUMP\n  F2: SITE\n\n"
              "1012.FFF #1  due 2024-06-01\n  F1: TOWER\n  F2: SITE\n\n"
              "1101.FFF #1  due 2024-01-01\n  F1: ROOF\n  F2: SITE\n\n"
              "1011.GGG #1  due 2024-03-01\n  F1: GATE\n  F2: SITE\n\n"
              "1012.GGG #1  due 2024-03-02\n  F1: LOWER CASE NAME\n  F2: SITE\n\n");
}

TEST_F(DueFixture, TheDateDecidesBeforeOnAndAfterTheDueDate) {
    // The dates lie on both sides of a due date: 240601 is not due on 2024-05-31 but is on
    // 2024-06-01 itself, so the limit is inclusive. Status 1 means that nothing is due, 0 that
    // something is.
    struct Case {
        const char* date;
        int status;
        std::string heads;
    } cases[] = {
        {"2023-12-31", 1, ""},
        {"2024-01-01", 0, "1101.FFF #1  due 2024-01-01\n"},
        {"2024-05-31", 0, "1101.FFF #1  due 2024-01-01\n"},
        {"2024-06-01", 0, "1012.FFF #1  due 2024-06-01\n1101.FFF #1  due 2024-01-01\n"},
        {"2025-01-15", 0,
         "1011.FFF #1  due 2024-12-31\n1011.FFF #4  due 2025-01-15\n"
         "1012.FFF #1  due 2024-06-01\n1101.FFF #1  due 2024-01-01\n"},
    };
    for (const Case& c : cases) {
        const QdlRun r = due({"--department", "FFF", "--date", c.date});
        EXPECT_EQ(r.status, c.status) << c.date;
        EXPECT_EQ(heads(r.out), c.heads) << c.date;
    }
}

TEST_F(DueFixture, DepartmentAndFirstFileCanBeChosen) {
    // The extension is typed in small letters here and still finds the department GGG.
    EXPECT_EQ(heads(due({"--department", "ggg", "--date", "2024-12-31"}).out),
              "1011.GGG #1  due 2024-03-01\n1012.GGG #1  due 2024-03-02\n");
    // A later start skips the files before it: 1011 and 1012 have records due on this date too,
    // but must not appear.
    EXPECT_EQ(heads(due({"--department", "FFF", "--from", "1101", "--date", "2024-12-31"}).out),
              "1101.FFF #1  due 2024-01-01\n");
    // 1103 is reached only when the walk starts there.
    EXPECT_EQ(heads(due({"--department", "FFF", "--from", "1103", "--date", "2024-12-31"}).out),
              "1103.FFF #1  due 2010-01-01\n");
    // A department without flag files has nothing due.
    put("QDLCOLOR.DAT", settings("1011", {"HHH"}));
    EXPECT_EQ(due({"--date", "2024-12-31"}).status, 1);
}

// The flag's YYMMDD as a date: years below 50 are 20YY, the rest 19YY; a
// number that is no day is shown as it is, and is no date in the rows.
TEST_F(DueFixture, TheFlagNumberReadsAsADateWhereItIsOne) {
    // One record is made for each case, so the place in this table is also the record number in
    // the output. Leap years decide some of them: 229 is 2000-02-29, while 230229 and 500229 name
    // a day that 2023 and 1950 did not have.
    struct Case {
        const char* number;
        const char* shown;  // after "due "
        const char* date;   // the due column
    } cases[] = {
        {"250110", "2025-01-10", "2025-01-10"},
        {"491231", "2049-12-31", "2049-12-31"},
        {"500101", "1950-01-01", "1950-01-01"},
        {"991231", "1999-12-31", "1999-12-31"},
        {"50110", "2005-01-10", "2005-01-10"},
        {"101", "2000-01-01", "2000-01-01"},
        {"229", "2000-02-29", "2000-02-29"},
        {"240229", "2024-02-29", "2024-02-29"},
        {"230229", "230229", ""},
        {"500229", "500229", ""},
        {"241301", "241301", ""},
        {"240431", "240431", ""},
        {"240100", "240100", ""},
        {"5", "5", ""},
        {"240101.5", "240101.5", ""},
    };
    std::vector<std::string> records;
    // The expected columns start with the header's names because column() returns the header's
    // field as well.
    std::string expectedHeads, dates = "due|", numbers = "number|";
    int n = 0;
    for (const Case& c : cases) {
        records.push_back(flag("X", c.number));
        expectedHeads += "1011.FFF #" + std::to_string(++n) + "  due " + c.shown + "\n";
        dates += std::string(c.date) + "|";
        numbers += std::string(c.number) + "|";
    }
    put("1011.FFF", dataFile(records));
    // With 1012 gone the walk ends after 1011, so the rows hold the records of this table and
    // nothing else.
    fs::remove(dir.path() / "1012.FFF");
    // This date is the number 991231, the greatest in the table, so each record is due, even those
    // shown as 2049 or as no date. With a date such as 2024-12-31 the record 491231 would drop out
    // and the numbering of the expected heads would no longer fit.
    const std::vector<std::string> args = {"--department", "FFF", "--date", "1999-12-31"};
    EXPECT_EQ(heads(due(args).out), expectedHeads);
    std::vector<std::string> csv = args;
    csv.insert(csv.end(), {"-f", "csv"});
    const std::string rows = due(csv).out;
    EXPECT_EQ(column(rows, 2), dates);
    EXPECT_EQ(column(rows, 3), numbers);
    std::vector<std::string> json = args;
    json.insert(json.end(), {"-f", "json"});
    const std::string objects = due(json).out;
    // Record 9 is 230229, which is no day. JSON says null where the CSV column is empty, and the
    // number is kept in both, so the value in the file is not lost.
    EXPECT_NE(objects.find("\"record\": 9, \"due\": null, \"number\": 230229,"), std::string::npos)
        << objects;
    EXPECT_NE(objects.find("\"record\": 15, \"due\": null, \"number\": 240101.5,"),
              std::string::npos);
}

// Each block names the texts by its own file's field names; the rows take
// the first flag file's names for every file, made unique.
TEST_F(DueFixture, TextsAreNamedByTheirFileInBlocksAndByTheFirstFileInRows) {
    // The data files hold CP437: 0x82 is é.
    put("1011.FFF", dataFile({"\"DONE 1\",\"  \",\"B\x82TON \",\"\",\"X\",\"LAST\",240101"},
                             "\"file\",\"\",\"ACTION \",\"ACTION\",\"due\",\"\",\"\""));
    // The second file calls its first text WHEN. The blocks must use that name, while the rows go
    // on under the names of 1011.FFF.
    put("1012.FFF", dataFile({"\"DONE 2\",\"\",\"\",\"\",\"\",\"\",240102"},
                             "\"WHEN\",\"\",\"\",\"\",\"\",\"\",\"\""));
    // Without this file the walk ends at 1012, and only the two files with chosen names are in the
    // output.
    fs::remove(dir.path() / "1101.FFF");
    const std::vector<std::string> args = {"--department", "FFF", "--date", "2024-12-31"};
    QdlRun r = due(args);
    // Blank texts are left out, trailing blanks dropped; a name left empty is
    // the field's place.
    EXPECT_EQ(r.out,
              "1011.FFF #1  due 2024-01-01\n  file: DONE 1\n  ACTION: B\xC3\xA9TON\n"
              "  due: X\n  field6: LAST\n\n"
              "1012.FFF #1  due 2024-01-02\n  WHEN: DONE 2\n\n");
    EXPECT_EQ(r.status, 0);

    // Rows keep names and texts exact: "ACTION " and "ACTION" are two names.
    std::vector<std::string> csv = args;
    csv.insert(csv.end(), {"-f", "csv"});
    r = due(csv);
    // The rows' own columns file and due keep their names, so the texts named alike become file_2
    // and due_2, and empty names become field2 and field6 by their place. The text of two blanks,
    // left out of the block, is still here, and DONE 2 stands under file_2 although its own file
    // says WHEN.
    EXPECT_EQ(r.out,
              "file,record,due,number,file_2,field2,ACTION ,ACTION,due_2,field6\r\n"
              "1011.FFF,1,2024-01-01,240101,DONE 1,  ,B\xC3\xA9TON ,,X,LAST\r\n"
              "1012.FFF,1,2024-01-02,240102,DONE 2,,,,,\r\n");
}

TEST_F(DueFixture, TheRowFormsAndTheirStyles) {
    const std::vector<std::string> args = {"--department", "GGG", "--date", "2024-12-31"};
    // Puts the options of a case behind the common ones, so each case lists only what it changes.
    const auto run = [&](std::vector<std::string> more) {
        more.insert(more.begin(), args.begin(), args.end());
        return due(more);
    };
    // Kept without a line end, so that a case can add CR LF or, for --lf, a bare line feed.
    const std::string header = "file,record,due,number,F1,F2,F3,F4,F5,F6";
    const std::string rows =
        "1011.GGG,1,2024-03-01,240301,GATE,SITE,,,,\r\n"
        "1012.GGG,1,2024-03-02,240302,LOWER CASE NAME,SITE,,,,\r\n";
    // The cases also spell the option in three ways: -f csv, --format=csv and -fcsv. They expect
    // tsv to end its lines in a line feed without --lf, and the byte-order mark to come first even
    // when the header is left out.
    struct Case {
        std::vector<std::string> options;
        std::string out;
    } cases[] = {
        {{"-f", "csv"}, header + "\r\n" + rows},
        {{"--format=csv", "--no-header"}, rows},
        {{"-fcsv", "--lf"},
         header + "\n1011.GGG,1,2024-03-01,240301,GATE,SITE,,,,\n"
                  "1012.GGG,1,2024-03-02,240302,LOWER CASE NAME,SITE,,,,\n"},
        {{"-f", "csv", "--bom", "--no-header"}, "\xEF\xBB\xBF" + rows},
        {{"-f", "tsv", "--no-header", "--bom"},
         "\xEF\xBB\xBF"
         "1011.GGG\t1\t2024-03-01\t240301\tGATE\tSITE\t\t\t\t\n"
         "1012.GGG\t1\t2024-03-02\t240302\tLOWER CASE NAME\tSITE\t\t\t\t\n"},
    };
    for (const Case& c : cases) {
        const QdlRun r = run(c.options);
        // The second option is the label of a failure, so each case added here needs at least two
        // options.
        EXPECT_EQ(r.out, c.out) << c.options[1];
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
    }

    // Nothing due: the header alone, an empty array, no block; status 1.
    const std::vector<std::string> early = {"--department", "GGG", "--date", "2000-01-01"};
    struct Empty {
        const char* format;
        std::string out;
    } empties[] = {{"csv", header + "\r\n"}, {"json", "[]\n"}, {"text", ""}};
    for (const Empty& e : empties) {
        std::vector<std::string> a = early;
        a.insert(a.end(), {"-f", e.format});
        const QdlRun r = due(a);
        EXPECT_EQ(r.out, e.out) << e.format;
        EXPECT_EQ(r.status, 1) << e.format;
    }
}

// Refused options end with status 2 and no output, apart from status 1 for nothing due. The
// formats jsonl and sqlite are known to qdl export but not to this command, and --bom alone fails
// because the default format is text.
TEST_F(DueFixture, FormatMistakesAreUsageErrors) {
    struct Case {
        std::vector<std::string> options;
        std::string err;
    } cases[] = {
        {{"-f", "x"}, "qdl: due: unknown format 'x' (text, tsv, csv or json)\n"},
        {{"-f", "jsonl"}, "qdl: due: unknown format 'jsonl' (text, tsv, csv or json)\n"},
        {{"-f", "sqlite"}, "qdl: due: unknown format 'sqlite' (text, tsv, csv or json)\n"},
        {{"--bom"}, "qdl: due: --bom goes with tsv or csv only\n"},
        {{"-f", "json", "--bom"}, "qdl: due: --bom goes with tsv or csv only\n"},
    };
    for (const Case& c : cases) {
        const QdlRun r = due(c.options);
        EXPECT_EQ(r.status, 2) << c.options[0];
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.out, "");
    }
}

TEST(QdlDueSamples, EachFormatOverTheSamples) {
    // Finds the expected files beside this source by the path the compiler was given for it, so
    // the source tree must still be at that path when the tests run.
    const auto golden = [](const char* name) {
        return readFile(fs::path(__FILE__).parent_path() / "data" / name);
    };
    struct Case {
        const char* format;
        const char* file;
    } cases[] = {{"text", "due_samples.txt"},
                 {"tsv", "due_samples.tsv"},
                 {"csv", "due_samples.csv"},
                 {"json", "due_samples.json"}};
    for (const Case& c : cases) {
        // The date is fixed so that the result does not change with the day on which the tests
        // run.
        const QdlRun r = qdl({"due", "--date", "2026-02-05", "-f", c.format, QUENDAL_SAMPLES_DIR});
        EXPECT_EQ(r.status, 0) << c.format;
        EXPECT_EQ(r.err, "") << c.format;
        EXPECT_EQ(r.out, golden(c.file)) << c.format;
    }
    // Without -f the output must be the same as with -f text.
    EXPECT_EQ(qdl({"due", "--date", "2026-02-05", QUENDAL_SAMPLES_DIR}).out,
              golden("due_samples.txt"));
}

TEST_F(DueFixture, QuietGivesOnlyTheStatus) {
    struct Case {
        const char* date;
        int status;
    } cases[] = {{"2024-12-31", 0}, {"2000-01-01", 1}};
    for (const Case& c : cases) {
        const QdlRun r = due({"--quiet", "--date", c.date});
        EXPECT_EQ(r.status, c.status) << c.date;
        EXPECT_EQ(r.out + r.err, "") << c.date;
    }
    // Errors are still told, and the status says so even though much is due.
    put("1012.FFF", "garbled");
    const QdlRun r = due({"--quiet", "--date", "2024-12-31", "-f", "json"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("1012.FFF: "), std::string::npos) << r.err;
}

TEST_F(DueFixture, AnOutputFileIsTheWholeListOrLeftAsItWas) {
    // The output has a directory of its own, so the check for leftovers below sees no data files
    // among the names.
    TempDir outDir;
    const std::string target = (outDir.path() / "due.csv").string();
    const std::vector<std::string> args = {"--department", "GGG", "-f", "csv", "-o", target};
    const auto run = [&](const char* date, std::vector<std::string> more = {}) {
        std::vector<std::string> a = args;
        a.insert(a.end(), {"--date", date});
        a.insert(a.end(), more.begin(), more.end());
        return due(a);
    };
    QdlRun r = run("2024-12-31");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out + r.err, "");
    // Kept as the reference for the later runs: --quiet must write the same bytes again, and a
    // failed run must leave them in place.
    const std::string list = readFile(target);
    // The header is exactly 40 characters long, so this compares it without the line end.
    EXPECT_EQ(list.substr(0, 40), "file,record,due,number,F1,F2,F3,F4,F5,F6");
    EXPECT_NE(list.find("\r\n1012.GGG,1,2024-03-02,"), std::string::npos) << list;

    // Nothing due: the file is the empty list.
    r = run("2000-01-01");
    // The status still says that nothing is due, but the old list is replaced: an empty result is
    // a full answer, unlike the walk cut short further down.
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(readFile(target), "file,record,due,number,F1,F2,F3,F4,F5,F6\r\n");
    // --quiet keeps standard output quiet; the file asked for is written.
    r = run("2024-12-31", {"--quiet"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(readFile(target), list);

    // A walk that stops short leaves the last whole list, and no temporary.
    put("1012.GGG", "garbled");
    // The readable lower-case file has to go, or two files would answer to the name 1012.GGG and
    // the garbled one might not be the one read.
    fs::remove(dir.path() / "1012.ggg");
    r = run("2024-12-31");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("1012.GGG: "), std::string::npos);
    EXPECT_NE(r.err.find("qdl: " + target + ": not written, as the walk stopped short\n"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(readFile(target), list);
    EXPECT_EQ(namesBesideLocks(outDir.path()), std::vector<std::string>{"due.csv"});

    // The directory "no" does not exist. The command is expected to report that, not to create it.
    const std::string nowhere = (outDir.path() / "no" / "due.txt").string();
    r = due({"--date", "2024-12-31", "-o", nowhere});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "qdl: " + nowhere + ": cannot be written: No such file or directory\n");
    r = due({"--date", "2024-12-31", "-o", outDir.path().string()});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "qdl: " + outDir.path().string() + ": cannot be written: is a directory\n");
}

TEST_F(DueFixture, AFileThatCannotBeLoadedEndsTheWalkAsAnError) {
    put("1012.FFF",
        "\"DUE\",1,\"T\",7,\"A\",\"B\",\"C\",\"D\",\"E\",\"F\",\"\"\r\n"
        "\"X\",\"\",\"\",\"\",\"\",\"\",NOT A DATE\r\n");
    const QdlRun r = due({"--department", "FFF", "--date", "2024-12-31"});
    EXPECT_EQ(r.status, 2);
    // The blocks found before the fault are still printed, but 1101.FFF behind it is not reached,
    // and the status is 2 although something was due.
    EXPECT_EQ(r.out, "1011.FFF #1  due 2024-12-31\n  F1: PUMP\n  F2: SITE\n\n");
    EXPECT_EQ(r.err, "qdl: " + (dir.path() / "1012.FFF").string() +
                         ": line 2: record 1, item 7: not a number; the walk stops here\n");
}

// A directory, a link to nothing or a FIFO where a flag file should be is no
// end of the walk but a fault; the other departments are still walked.
TEST_F(DueFixture, SomethingNotAFileInTheWalkIsAnError) {
    struct Case {
        const char* what;
        // Gets the full path of 1012.FFF and puts something there that is no plain file. The
        // lower-case case uses only the directory of that path. An ASSERT that fails inside the
        // function leaves only the function, not the test.
        std::function<void(const fs::path&)> make;
    } cases[] = {
        {"directory", [](const fs::path& p) { fs::create_directory(p); }},
        {"lower-case directory",
         [](const fs::path& p) { fs::create_directory(p.parent_path() / "1012.fff"); }},
        {"dangling link",
         [](const fs::path& p) { fs::create_symlink(p.parent_path() / "GONE", p); }},
        {"FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The name must be free first, as neither a link nor a FIFO can be made over an existing
        // file.
        fs::remove(dir.path() / "1012.FFF");
        c.make(dir.path() / "1012.FFF");
        // In a child stopped after 10 s, so that a read that waits for a
        // writer fails the test rather than hanging it.
        TempDir results;
        const pid_t child = fork();
        if (child == 0) {
            alarm(10);
            const QdlRun r = due({"--date", "2024-12-31"});
            // The child has its own copy of the memory, so its results reach the parent only
            // through files and the exit status.
            writeFile(results.path() / "out", r.out);
            writeFile(results.path() / "err", r.err);
            // Ends the child at once. A return would run destructors and the remaining tests a
            // second time in the child.
            _exit(r.status);
        }
        int status = 0;
        waitpid(child, &status, 0);
        // When the alarm goes off, the signal ends the child, so it has not exited by itself and
        // this check fails.
        ASSERT_TRUE(WIFEXITED(status)) << "qdl due did not end";
        EXPECT_EQ(WEXITSTATUS(status), 2);
        EXPECT_EQ(heads(readFile(results.path() / "out")),
                  "1011.FFF #1  due 2024-12-31\n1011.GGG #1  due 2024-03-01\n"
                  "1012.GGG #1  due 2024-03-02\n");
        EXPECT_EQ(readFile(results.path() / "err"), stopsAt("1012.FFF"));
        // Clears away the directory of the lower-case case. In the other cases there is nothing
        // under this name, and remove_all then does nothing.
        fs::remove_all(dir.path() / "1012.fff");
        fs::remove(dir.path() / "1012.FFF");
    }
}

// A flag file reached again under another name, a link in the walk or in
// another department's, is listed once; the walk goes on past it.
TEST_F(DueFixture, AFileReachedTwiceIsListedOnce) {
    // The message names the later path first and then the one already read, so the order of the
    // arguments matters.
    const auto same = [&](const std::string& again, const std::string& first) {
        return "qdl: " + (dir.path() / again).string() + ": the same file as " +
               (dir.path() / first).string() + "; read once\n";
    };
    // The first case is a symbolic link inside one department, the second a hard link across two.
    // A hard link does not point to another path, so only the identity of the file can show that
    // both names are one. FFF is walked first, so the record is listed under 1101.FFF.
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;
        std::string heads, err;
    } cases[] = {
        {"a link to the month before",
         [](const fs::path& d) { fs::create_symlink(d / "1011.FFF", d / "1012.FFF"); },
         "1011.FFF #1  due 2024-12-31\n1101.FFF #1  due 2024-01-01\n"
         "1011.GGG #1  due 2024-03-01\n1012.GGG #1  due 2024-03-02\n",
         same("1012.FFF", "1011.FFF")},
        {"another department's file",
         [](const fs::path& d) { fs::create_hard_link(d / "1101.FFF", d / "1011.GGG"); },
         "1011.FFF #1  due 2024-12-31\n1012.FFF #1  due 2024-06-01\n"
         "1101.FFF #1  due 2024-01-01\n1012.GGG #1  due 2024-03-02\n",
         same("1011.GGG", "1101.FFF")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The fixture's two files again, but for the one made a link.
        fs::remove(dir.path() / "1012.FFF");
        fs::remove(dir.path() / "1011.GGG");
        c.make(dir.path());
        // exists() follows a link, so a name the case has just made counts as present. Writing to
        // it here would go through the link and change the other file.
        if (!fs::exists(dir.path() / "1012.FFF"))
            put("1012.FFF", dataFile({flag("TOWER", "240601")}));
        if (!fs::exists(dir.path() / "1011.GGG"))
            put("1011.GGG", dataFile({flag("GATE", "240301")}));
        const QdlRun r = due({"--date", "2024-12-31"});
        // A file met twice is told on standard error but is no fault: the status stays 0.
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(heads(r.out), c.heads);
        EXPECT_EQ(r.err, c.err);
    }
}

TEST_F(DueFixture, YearsFrom2000GiveFiveDigitNumbers) {
    // The number loses the leading zero of the year: 030205 is stored as 30205. The date
    // 2003-02-05 must come down to the same five digits, which makes the first record due and the
    // one for the next day not.
    put("1011.FFF", dataFile({flag("EARLY", "30205"), flag("NEXT DAY", "30206")}));
    const QdlRun r = due({"--department", "FFF", "--date", "2003-02-05"});
    EXPECT_EQ(heads(r.out), "1011.FFF #1  due 2003-02-05\n");
    EXPECT_EQ(r.status, 0);
}

// A data file can hold the escapes that retitle or clear a terminal: people's
// forms show them as cat -v does, the row forms keep the bytes.
TEST_F(DueFixture, ControlCharactersReachNoTerminalRaw) {
    // A sequence that sets the window title, ended by BEL, and one that clears the screen. The
    // visible form is a caret and the character 64 places higher: 0x1b becomes ^[ and 0x07 becomes
    // ^G.
    const std::string attack = "\x1b]0;OWNED\x07\x1b[2J";
    // The field's name holds an escape as well, since names are printed in the blocks and in the
    // header and must be treated like the texts.
    put("1011.GGG", dataFile({"\"" + attack + "\",\"SITE\",\"\",\"\",\"\",\"\",240301"},
                             "\"F1\x1b[31m\",\"F2\",\"\",\"\",\"\",\"\",\"\""));
    const std::vector<std::string> args = {"--department", "GGG", "--date", "2024-12-31"};
    const auto run = [&](std::vector<std::string> more) {
        more.insert(more.begin(), args.begin(), args.end());
        return due(more);
    };
    const QdlRun text = run({});
    EXPECT_EQ(text.out.substr(0, text.out.find("1012.GGG")),
              "1011.GGG #1  due 2024-03-01\n  F1^[[31m: ^[]0;OWNED^G^[[2J\n  F2: SITE\n\n");
    EXPECT_EQ(text.out.find('\x1b'), std::string::npos);

    // substr stops at the end of the text, so an output shorter than the expected start compares
    // unequal and does not throw.
    const auto begins = [](const std::string& text, const std::string& start) {
        return text.substr(0, start.size()) == start;
    };
    EXPECT_TRUE(begins(run({"-f", "csv", "--no-header"}).out,
                       "1011.GGG,1,2024-03-01,240301," + attack + ",SITE,"));
    EXPECT_TRUE(
        begins(run({"-f", "tsv"}).out, "file\trecord\tdue\tnumber\tF1\x1b[31m\tF2\tfield3\t"));
    const std::string json = run({"-f", "json"}).out;
    EXPECT_NE(json.find("\"F1\\u001b[31m\": \"\\u001b]0;OWNED\\u0007\\u001b[2J\""),
              std::string::npos)
        << json;

    // Error messages name paths and typed values visibly too.
    TempDir parent;
    // The directory's own name holds the escape, so each message that names a path below it has to
    // show it visibly. The first run finds no settings in it, the second a flag file that cannot
    // be read.
    const fs::path odd = parent.path() / "a\x1b[2Jb";
    fs::create_directory(odd);
    QdlRun r = qdl({"due", odd.string()});
    EXPECT_EQ(r.err, "qdl: " + parent.path().string() + "/a^[[2Jb/QDLCOLOR.DAT: file not found\n");
    writeFile(odd / "QDLCOLOR.DAT", settings("1011", {"FFF"}));
    writeFile(odd / "1011.FFF", "garbled");
    r = qdl({"due", "-o", (odd / "out\x07").string(), odd.string()});
    EXPECT_EQ(r.err.find('\x1b'), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find('\x07'), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("/a^[[2Jb/1011.FFF: "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("/out^G: not written"), std::string::npos) << r.err;
    struct Typed {
        std::vector<std::string> options;
        std::string err;
    } typed[] = {
        {{"-f", "\x1b[2J"}, "qdl: due: unknown format '^[[2J' (text, tsv, csv or json)\n"},
        {{"--date", "\x1b[2J"}, "qdl: due: '^[[2J' is not a date of the form YYYY-MM-DD\n"},
        {{"--from", "\x1b[2J"}, "qdl: due: '^[[2J' is not a flag file number such as 1001\n"},
        {{"--department", "\x1b[2J"},
         "qdl: " + (dir.path() / "QDLCOLOR.DAT").string() +
             ": no department has the extension '^[[2J'\n"},
    };
    for (const Typed& t : typed) {
        EXPECT_EQ(due(t.options).err, t.err);
    }
}

TEST_F(DueFixture, MistakesAndMissingSettingsAreErrors) {
    // 2024-02-30 has the right form but is no day, and 1013 would be a thirteenth month. "*" does
    // stand in the settings, but it marks a department without an extension and so cannot be
    // chosen.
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
    // Two directories are one too many.
    EXPECT_EQ(qdl({"due", "a", "b"}).status, 2);

    TempDir empty;
    const QdlRun r = qdl({"due", empty.path().string()});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "qdl: " + (empty.path() / "QDLCOLOR.DAT").string() + ": file not found\n");
}

TEST_F(DueFixture, AMonthAbove12EndsTheWalkAfterItsFile) {
    // Through the settings a start such as 1013 is taken, while --from refuses the same number.
    // The file itself is read, and 1014 is not tried after it.
    put("QDLCOLOR.DAT", settings("1013", {"FFF"}));
    put("1013.FFF", dataFile({flag("ODD", "240101")}));
    put("1014.FFF", dataFile({flag("NEVER", "240101")}));
    EXPECT_EQ(heads(due({"--date", "2024-12-31"}).out), "1013.FFF #1  due 2024-01-01\n");
}

}  // namespace
}  // namespace quendal::qdl::test
