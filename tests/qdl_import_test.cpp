// qdl import: a CSV made into a data file as the program would hold it, what
// is refused and why, and the file back through export and through quendal.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>

#include "other_locks.h"
#include "qdl/csv.h"
#include "qdl/text.h"
#include "qdl_run.h"
#include "store/data_file.h"
#include "store/sharing.h"

namespace quendal::qdl::test {
namespace {

using quendal::test::answerWithin;
using quendal::test::endChild;
using quendal::test::LockRange;
using quendal::test::placeLocks;
using quendal::test::stoppedChild;

namespace fs = std::filesystem;

const std::string names = "Date,Site,Action,Note,Five,Six,Due date\r\n";

// With no line break find_first_of gives npos, and substr then returns the whole text. It serves
// only to label failures.
std::string firstLine(const std::string& text) {
    return text.substr(0, text.find_first_of("\r\n"));
}

// Googletest builds a new fixture for each test, so each has its own directory, and the output
// file does not exist until the test makes it.
struct ImportFixture : ::testing::Test {
    TempDir dir;
    std::string csv, out;
    void SetUp() override {
        csv = (dir.path() / "in.csv").string();
        out = (dir.path() / "1001.FFF").string();
    }
    // Options go before the two file names. The CSV is rewritten on each call but the output file
    // is left alone, so a test that imports repeatedly must remove it or give --force, or the
    // second run is refused because the file exists.
    QdlRun import(const std::string& text, std::vector<std::string> extra = {}) {
        writeFile(csv, text);
        std::vector<std::string> args = {"import"};
        args.insert(args.end(), extra.begin(), extra.end());
        args.push_back(csv);
        args.push_back(out);
        return qdl(args);
    }
};

// Small é (C3 A9) becomes capital É, byte 90 in CP437, and the double line U+2550 becomes CD. In
// the number column " 0.5 " loses its blanks and leading zero to become .5, and an empty cell
// becomes 0. The seventh name comes first in the data file's header line, ahead of the other six.
TEST_F(ImportFixture, TextsAreUpperCasedAndTurnedIntoCp437AsTheProgramHoldsThem) {
    const QdlRun r = import(names +
                                "230110,Riverside pump,\"Change oil, both boxes\",caf\xC3\xA9 "
                                "\xE2\x95\x90,\"say \"\"when\"\"\",,250110\r\n"
                                "240115,,,,,, 0.5 \r\n"
                                "240116,,,,,,\r\n",
                            {"--title", "Flags", "--date-line", "January"});
    ASSERT_EQ(r.status, 0) << r.err;
    // A successful import prints nothing on either stream.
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
    // These rows are already upper case and their numbers are spelled as the export spells them,
    // so the fields can be compared as text without any conversion.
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
    // The extra row is the export's header. This has to be an ASSERT, because the loop below
    // indexes back[i + 1] for every given row.
    ASSERT_EQ(back.size(), given.size() + 1);
    EXPECT_EQ(back[0].fields.back(), "TOTAL AMOUNT OF P.O. $");
    for (std::size_t i = 0; i < given.size(); ++i) {
        // The first two fields are the file and the record number, so skipping them leaves the
        // seven columns of the input.
        std::vector<std::string> fields(back[i + 1].fields.begin() + 2, back[i + 1].fields.end());
        EXPECT_EQ(fields, given[i].fields);
        // Records count from 1: given[0] comes back as back[1] with record number 1.
        EXPECT_EQ(back[i + 1].fields[1], std::to_string(i + 1));
    }
    // The export's own form, file and record before the seven columns, goes
    // back in as it came out.
    const std::string again = (dir.path() / "8801.PPP").string();
    writeFile(csv, e.out);
    ASSERT_EQ(qdl({"import", csv, again}).status, 0);
    // The target now has another name than the one that was exported, so equal bytes also show
    // that the file column does not affect what is written.
    EXPECT_EQ(readFile(again), readFile(out));
}

TEST_F(ImportFixture, BadInputIsRefusedWithTheLineAndNothingIsWritten) {
    // One character more than the 69 a text or a field name may have.
    const std::string seventy(70, 'A');
    std::string tooMany = names;
    // One record past the limit; the loop below makes exactly 120, which must still be accepted.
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
        {tooMany, "more than 120 records, at most 120 in a data file"},
        {"A,B,C,D,E,F\r\n", "line 1: 6 columns, 7 expected"},
        {names + "ONE\r\n", "line 2: 1 column, 7 expected"},
        {names + "A,B,C,D,E,F,\"" + std::string(70000, '9') + "\"\r\n",
         "line 2: a row of more than 65536 bytes"},
    };
    for (const Case& c : cases) {
        const QdlRun r = import(c.text);
        EXPECT_EQ(r.status, 1) << c.problem;
        EXPECT_EQ(r.err, "qdl: " + csv + ": " + c.problem + "\n");
        // Checked after every case, since a file left by one refusal would also change the outcome
        // of the next import.
        EXPECT_FALSE(fs::exists(out)) << c.problem;
    }
    // This import has no --force, so it also depends on the refusals above having left no file.
    EXPECT_EQ(import(enough).status, 0);
    // The file now exists from the line before; --force keeps that from being the reason for the
    // refusal, leaving only the title one character too long.
    EXPECT_EQ(import(names, {"--force", "--title", std::string(61, 'T')}).err,
              "qdl: " + csv + ": --title: 61 characters, at most 60\n");
}

// The export makes its header's names unique; the import takes them back,
// so that a file goes out and comes back byte for byte, whatever its names.
TEST_F(ImportFixture, AnExportedFileComesBackByteForByteWithItsRepeatedAndEmptyNames) {
    // Texts as the import leaves them: upper case, the number as the program
    // writes it.
    const std::string record =
        "\"880106\",\"SAY \"\"HI\"\", YOU\",\"CAF\x90 \xB0\",\"\",\"\",\"\",-.25";
    // The exported columns have no place for the title and the date line, so each case carries
    // both and passes them as options. They must equal what stands in the file, or the bytes would
    // differ.
    struct Case {
        std::string file, title, dateLine;
    } cases[] = {
        {readFile(QUENDAL_SAMPLES_DIR "/1001.FFF"), "MAINTENANCE DUE FLAGS", "JANUARY FLAGS"},
        {readFile(QUENDAL_SAMPLES_DIR "/8801.MMM"), "MAINTENANCE RECORDS - MAINT SHOP",
         "JANUARY 1988"},
        {readFile(QUENDAL_SAMPLES_DIR "/8801.PPP"), "PURCHASE ORDERS", "JANUARY 1988"},
        {dataFile({record}, "\"A\",\"\",\"A\",\"\",\"\",\"\",\"MAY\"", ""), "TITLE", "MAY"},
        // a later name that holds the suffix a repeat would take
        {dataFile({record}, "\"X\",\"X\",\"X_2\",\"Y\",\"Y\",\"Y\",\"\"", "NUMBER"), "TITLE", ""},
        {dataFile({record, record}, "\"\",\"\",\"\",\"\",\"\",\"\",\"\"", ""), "TITLE", ""},
        {dataFile({record}, "\"FIELD1\",\"NUMBER\",\"\",\"\",\"\",\"\",\"\"", "FIELD7"), "TITLE",
         ""},
    };
    // Every case is written under this one name, whichever sample it came from.
    const std::string original = (dir.path() / "8801.PPP").string();
    for (const Case& c : cases) {
        writeFile(original, c.file);
        const QdlRun e = qdl({"export", original});
        ASSERT_EQ(e.status, 0) << e.err;
        // The export's own form, and the seven columns alone, as a tool
        // that drops file and record would leave them.
        std::vector<CsvRow> rows;
        std::string problem;
        ASSERT_TRUE(readCsv(e.out, rows, problem));
        std::string seven;
        for (const CsvRow& row : rows) {
            // Starting at 2 drops file and record, from the header row as well as from the
            // records.
            for (std::size_t f = 2; f < row.fields.size(); ++f) {
                if (f > 2) seven += ',';
                // readCsv has taken the quotes off, so a field such as SAY "HI", YOU must be
                // quoted again or its comma would split it in two.
                appendCsvField(seven, row.fields[f]);
            }
            seven += "\r\n";
        }
        for (const std::string& text : {e.out, seven}) {
            // Both forms are imported to the same path without --force, so the earlier result has
            // to go first.
            fs::remove(out);
            const QdlRun r = import(text, {"--title", c.title, "--date-line", c.dateLine});
            ASSERT_EQ(r.status, 0) << r.err;
            // The header line in the failure message tells which of the two forms went wrong.
            EXPECT_EQ(readFile(out), c.file) << firstLine(text);
        }
    }
}

// A suffix is undone only where the export would have made it. A,A_2,A_3 comes back as three times
// A, but A,A_3 stays, since a second A would have been A_2. A,,A_2 stays too, as an export would
// have put field2 in the empty place. The comparison heeds case: a,a_2 is a repeat, Date,date_2 is
// not.
TEST_F(ImportFixture, AHeaderNotMadeUniqueByAnExportIsTakenAsItIs) {
    struct Case {
        std::string header;
        // The names as stored, so in upper case, with an empty string where a placeholder such as
        // field5 stood at its own place.
        std::array<std::string, 7> names;
    } cases[] = {
        {"A,A_2,A_3,B,field5,field6,number", {"A", "A", "A", "B", "", "", ""}},
        {"file,record,a,a_2,B,C,D,E,F", {"A", "A", "B", "C", "D", "E", "F"}},
        // none of these is what the export makes of any names
        {"A,A_3,B,C,D,E,F", {"A", "A_3", "B", "C", "D", "E", "F"}},
        {"A_2,A,B,C,D,E,F", {"A_2", "A", "B", "C", "D", "E", "F"}},
        {"A,A,B,C,D,E,F", {"A", "A", "B", "C", "D", "E", "F"}},
        {"A,A_02,A_1,B_x,C,D,E", {"A", "A_02", "A_1", "B_X", "C", "D", "E"}},
        {"A,,A_2,B,C,D,E", {"A", "", "A_2", "B", "C", "D", "E"}},
        {"Date,date_2,B,C,D,E,F", {"DATE", "DATE_2", "B", "C", "D", "E", "F"}},
        // a blank's name counts only at its own place, and in lower case
        {"field2,FIELD2,field3,B,C,D,number", {"FIELD2", "FIELD2", "", "B", "C", "D", ""}},
    };
    for (const Case& c : cases) {
        fs::remove(out);
        // A header without any record is a complete CSV and imports with status 0.
        const QdlRun r = import(c.header + "\r\n");
        ASSERT_EQ(r.status, 0) << r.err;
        auto store = std::make_unique<RecordStore>();
        ASSERT_EQ(parseDataFile(readFile(out), *store), LoadError::none);
        EXPECT_EQ(std::vector<std::string>(store->fieldNames.begin(), store->fieldNames.end()),
                  std::vector<std::string>(c.names.begin(), c.names.end()))
            << c.header;
    }
}

TEST_F(ImportFixture, SemicolonAndTabDelimitedFilesImportWithTheDelimiterGiven) {
    const std::string commas =
        "DATE,SITE,A,B,C,D,DUE\r\n"
        "230110,\"RIVER; NORTH\",\"1,5\",\"TAB\tHERE\",\"SAY \"\"HI\"\"\",,250110\r\n";
    // The comma form sets the expected bytes, and the other delimiters must reproduce them
    // exactly. Its values hold a semicolon, a comma, a tab and quotes, so each delimiter meets a
    // value that contains it.
    ASSERT_EQ(import(commas).status, 0);
    const std::string expected = readFile(out);
    // The cases also vary how the option is spelled (a separate argument, joined with an equals
    // sign, the word tab) and how lines end: CR LF, LF alone, and CR alone with nothing after the
    // last row. Only values that hold the delimiter in use need quotes, so 1,5 stands bare between
    // semicolons.
    struct Case {
        std::vector<std::string> options;
        std::string text;
    } cases[] = {
        {{"--delimiter", ";"},
         "DATE;SITE;A;B;C;D;DUE\r\n230110;\"RIVER; NORTH\";1,5;TAB\tHERE;\"SAY "
         "\"\"HI\"\"\";;250110\r\n"},
        {{"--delimiter=\t"},
         "DATE\tSITE\tA\tB\tC\tD\tDUE\n230110\tRIVER; NORTH\t1,5\t\"TAB\tHERE\"\t\"SAY "
         "\"\"HI\"\"\"\t\t250110\n"},
        {{"--delimiter", "tab"},
         "\"DATE\"\tSITE\tA\tB\tC\tD\tDUE\r230110\t\"RIVER; NORTH\"\t\"1,5\"\t\"TAB\tHERE\"\t"
         "\"SAY \"\"HI\"\"\"\t\t250110"},
    };
    for (Case& c : cases) {
        fs::remove(out);
        const QdlRun r = import(c.text, c.options);
        ASSERT_EQ(r.status, 0) << c.options[0] << ": " << r.err;
        EXPECT_EQ(readFile(out), expected) << c.options[0];
    }
    // The wrong delimiter: the header says which is right.
    fs::remove(out);
    EXPECT_EQ(import(cases[0].text).err,
              "qdl: " + csv + ": the header is separated by ';': give --delimiter ';'\n");
    // The hint works the other way too: a CSV of commas read with semicolons is told to use
    // commas.
    EXPECT_EQ(import(commas, {"--delimiter", ";"}).err,
              "qdl: " + csv + ": the header is separated by ',': give --delimiter ','\n");
}

// A header that holds none of the delimiter given but one other is refused
// with the option to give, before any row is read; a header that holds
// two others, or the one given, is read as it is.
TEST_F(ImportFixture, AHeaderOfAnotherDelimiterNamesTheOptionToGive) {
    // The hint shows a semicolon as itself but a tab as a word, which --delimiter also accepts.
    const std::string semicolons = "the header is separated by ';': give --delimiter ';'";
    const std::string tabs = "the header is separated by tabs: give --delimiter tab";
    // Where no hint is given, the column count shows how the header was split. DATE;SITE,A,B,C is
    // cut at its three commas into 4 columns; DATE;SITE followed by a tab and A holds two other
    // delimiters and no comma, so it stays 1 column.
    struct Case {
        std::string text;
        std::vector<std::string> options;
        std::string problem;
    } cases[] = {
        {"DATE;SITE;A;B;C;D;DUE\r\n1;2;3;4;5;6;7\r\n", {}, semicolons},
        // As spreadsheets save it: quoted, a byte-order mark, a decimal comma.
        {"\xEF\xBB\xBF\"DATE\";\"SITE\";\"A\";\"B\";\"C\";\"D\";\"DUE\"\r\n1;2;3;4;5;6;7,5\r\n",
         {},
         semicolons},
        {"\r\n\r\nDATE;SITE\n", {}, semicolons},  // the first line that is not empty
        {"DATE\tSITE\tA\tB\tC\tD\tDUE\n1\t2\t3\t4\t5\t6\t7\n", {}, tabs},
        {"DATE\tSITE\tA\tB\tC\tD\tDUE\n", {"--delimiter", ";"}, tabs},
        // Names with semicolons in a CSV of commas, or two others: no guess.
        {"DATE;SITE,A,B,C\r\n", {}, "line 1: 4 columns, 7 expected"},
        {"DATE;SITE\tA\r\n", {}, "line 1: 1 column, 7 expected"},
        {"DATE;SITE;A\r\n", {"--delimiter", ";"}, "line 1: 3 columns, 7 expected"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const QdlRun r = import(c.text, c.options);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "qdl: " + csv + ": " + c.problem + "\n");
        EXPECT_FALSE(fs::exists(out));
    }
    // From standard input too, named "-".
    const QdlRun r = qdl({"import", "-", out}, "DATE;SITE;A;B;C;D;DUE\n");
    // The hint needs only the header, so it works on a stream that cannot be read twice.
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "qdl: -: " + semicolons + "\n");
}

TEST_F(ImportFixture, WithSemicolonsACommaIsTheNumbersDecimalSign) {
    // As a spreadsheet writes CSV where the decimal sign is a comma.
    const auto number = [&](const std::string& cell, const std::vector<std::string>& options) {
        fs::remove(out);
        const QdlRun r = import("A;B;C;D;E;F;AMOUNT\r\nx;;;;;;" + cell + "\r\n", options);
        // The number is the last field of the only record, so what follows the last comma of the
        // file is the number as written, with its line end. A refused import returns its message
        // instead, which lets one helper serve both kinds of check.
        return r.status == 0 ? readFile(out).substr(readFile(out).rfind(',') + 1) : r.err;
    };
    EXPECT_EQ(number("1,5", {"--delimiter", ";"}), "1.5\r\n");
    // Blanks around the number are dropped and the sign is kept.
    EXPECT_EQ(number(" -1250,75 ", {"--delimiter", ";"}), "-1250.75\r\n");
    // A point is still accepted as the decimal sign when the delimiter is a semicolon.
    EXPECT_EQ(number("12.5", {"--delimiter", ";"}), "12.5\r\n");
    // Two commas, or a comma beside a point, are no number.
    EXPECT_EQ(number("1,250,75", {"--delimiter", ";"}),
              "qdl: " + csv + ": line 2, column 7: '1,250,75' is not a number\n");
    EXPECT_EQ(number("1.250,75", {"--delimiter", ";"}),
              "qdl: " + csv + ": line 2, column 7: '1.250,75' is not a number\n");
}

TEST_F(ImportFixture, Utf16IsRefusedAndAUtf8ByteOrderMarkIsPassedOver) {
    // The lengths are given because these literals hold zero bytes; built from the pointer alone,
    // the string would end at the first of them. Both begin with a UTF-16 byte-order mark, FF FE
    // for the low byte first and FE FF for the high byte first.
    const std::string utf16le = std::string("\xFF\xFE", 2) + std::string("D\0A\0,\0", 6);
    const std::string utf16be = std::string("\xFE\xFF", 2) + std::string("\0D\0A\0,", 6);
    for (const std::string& text : {utf16le, utf16be}) {
        const QdlRun r = import(text);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "qdl: " + csv + ": UTF-16 text; save it as UTF-8 CSV\n");
        EXPECT_FALSE(fs::exists(out));
    }
    // Input from a pipe is recognised in the same way, with a dash in place of the path.
    const QdlRun piped = qdl({"import", "-", out}, utf16le);
    EXPECT_EQ(piped.err, "qdl: -: UTF-16 text; save it as UTF-8 CSV\n");

    ASSERT_EQ(import("\xEF\xBB\xBF" + names + "caf\xC3\xA9,,,,,,1\r\n").status, 0);
    auto store = std::make_unique<RecordStore>();
    ASSERT_EQ(parseDataFile(readFile(out), *store), LoadError::none);
    // Had the mark been kept, its three bytes would stand in front of DATE in the first name.
    EXPECT_EQ(store->fieldNames[0], "DATE");
    EXPECT_EQ(store->record(1).text[0], "CAF\x90");
}

// The CSV is read a row at a time and the reading stops at the 121st
// record: what follows it is never read, here a stray quote.
TEST_F(ImportFixture, TheReadingStopsAtTheRecordPastTheLast) {
    std::string text = names;
    for (int i = 0; i < 121; ++i) text += "A,B,C,D,E,F,1\r\n";
    text += "A,B\"\r\n";
    const std::string refusal = ": more than 120 records, at most 120 in a data file\n";
    EXPECT_EQ(import(text).err, "qdl: " + csv + refusal);
    // The same limit holds for standard input, where only the name in the message differs.
    EXPECT_EQ(qdl({"import", "-", out}, text).err, "qdl: -" + refusal);
    EXPECT_FALSE(fs::exists(out));
}

TEST_F(ImportFixture, MessagesShowTheCsvsControlCharactersVisibly) {
    // Escape is shown as ^[, bell as ^G and the single character U+009B as M-^[, so none of them
    // reaches the terminal raw. The second text is split into two literals because a 2 right after
    // \x9B would be read as another hex digit.
    struct Case {
        std::string text, problem;
    } cases[] = {
        {names + "A,B,C,D,E,F,\x1B]0;OWNED\x07\r\n",
         "line 2, column 7: '^[]0;OWNED^G' is not a number"},
        {names + "\xC2\x9B"
                 "2J,B,C,D,E,F,1\r\n",
         "line 2, column 1: 'M-^[' (U+009B) at character 1 has no CP437 code"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(import(c.text).err, "qdl: " + csv + ": " + c.problem + "\n");
    // No such file is made: the "not found" message is what puts the path, with its escape
    // character, on show.
    const std::string named = (dir.path() / "in\x1B[2J.csv").string();
    EXPECT_EQ(qdl({"import", named, out}).err,
              "qdl: " + dir.path().string() + "/in^[[2J.csv: not found\n");
}

TEST_F(ImportFixture, AnExistingFileIsReplacedOnlyWithForceAndUnderItsOwnName) {
    const std::string lower = (dir.path() / "1001.fff").string();
    writeFile(lower, "OLD");
    // The import is asked for 1001.FFF, yet the message names 1001.fff: an existing file is found
    // whatever its case and reported as it is spelled on disk.
    const QdlRun refused = import(names);
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, "qdl: " + lower + ": exists; give --force to replace it\n");
    EXPECT_EQ(readFile(lower), "OLD");

    ASSERT_EQ(import(names + "A,B,C,D,E,F,1\r\n", {"--force"}).status, 0);
    EXPECT_NE(readFile(lower), "OLD");
    // Where the file system ignores case, both spellings lead to one file and the upper-case name
    // exists too. It is wrong only if it is a second file.
    EXPECT_FALSE(fs::exists(dir.path() / "1001.FFF") &&
                 !fs::equivalent(dir.path() / "1001.FFF", lower));
    // The whole listing is compared, so any extra name left by the import fails the test.
    EXPECT_EQ(namesBesideLocks(dir.path()), (std::vector<std::string>{"1001.fff", "in.csv"}))
        << "a temporary file stayed";
}

// "14 Nov 23:13" of a time of another day than today.
std::string dayAndClockAt(std::time_t t) {
    // The time is given in the local zone, as the message under test gives it.
    struct tm local {};
    localtime_r(&t, &local);
    char text[16];
    std::strftime(text, sizeof text, "%b %H:%M", &local);
    // The day comes from tm_mday because %d would pad it: the fifth has to read 5, not 05.
    return std::to_string(local.tm_mday) + " " + text;
}

// A hold comes before the other checks: even without --force, an existing file is reported as in
// use with status 2, not as existing with status 1.
TEST_F(ImportFixture, AFileACopyOfQuendalHoldsIsNotWrittenEvenWithForce) {
    const std::string user = getpwuid(geteuid())->pw_name;
    // The array starts as zeros and the call is told one byte less, so the name ends in a zero
    // byte even if it was cut short.
    std::array<char, 256> host{};
    ASSERT_EQ(gethostname(host.data(), host.size() - 1), 0);
    // A fixed moment on a past day, so that the message has to show the day as well as the clock.
    const std::time_t since = 1700000000;
    const std::string lower = (dir.path() / "1001.fff").string();
    struct Case {
        std::string existing;  // the file on disk before, if any
        bool force;
    } cases[] = {{out, false}, {out, true}, {lower, true}, {"", false}, {"", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.existing + (c.force ? " --force" : ""));
        if (!c.existing.empty()) writeFile(c.existing, "OLD");
        FileHold hold;
        ASSERT_TRUE(hold.take(out, since));
        const QdlRun r =
            import(names + "A,B,C,D,E,F,1\r\n",
                   c.force ? std::vector<std::string>{"--force"} : std::vector<std::string>{});
        EXPECT_EQ(r.status, 2);
        // The hold is taken on 1001.FFF, but the message uses the spelling found on disk, and the
        // requested path only when there is no file.
        EXPECT_EQ(r.err, "qdl: " + (c.existing.empty() ? out : c.existing) + ": in use by " + user +
                             " on " + host.data() + " since " + dayAndClockAt(since) +
                             "; not written\n");
        std::vector<std::string> before = {"in.csv"};
        if (!c.existing.empty()) {
            // Put in front to match the sorted listing, where 1001 comes before in.csv.
            before.insert(before.begin(), fs::path(c.existing).filename().string());
            EXPECT_EQ(readFile(c.existing), "OLD");
        }
        EXPECT_EQ(namesBesideLocks(dir.path()), before);

        // Once that copy lets go, the same import goes through.
        hold.release();
        // --force is given because in three of the cases the old file is still there.
        const QdlRun after = import(names + "A,B,C,D,E,F,1\r\n", {"--force"});
        EXPECT_EQ(after.status, 0) << after.err;
        EXPECT_NE(readFile(c.existing.empty() ? out : c.existing), "OLD");
        fs::remove(c.existing.empty() ? out : c.existing);
    }
    // Several holders: the one holding it longest, and how many more.
    FileHold first, second, third;
    // The holds are taken out of order, the one a minute later first, so picking the first one
    // taken would show the wrong time. The earliest is shown and the other two make up the "2
    // more".
    ASSERT_TRUE(second.take(out, since + 60) && first.take(out, since) && third.take(out, since));
    const QdlRun r = import(names + "A,B,C,D,E,F,1\r\n", {"--force"});
    EXPECT_EQ(r.err, "qdl: " + out + ": in use by " + user + " on " + host.data() + " since " +
                         dayAndClockAt(since) + " and 2 more; not written\n");
}

// qdl in a child process; it starts when the write end of `gate` is closed
// everywhere, so that several start at once.
struct Child {
    pid_t pid = -1;
    // The read end of the pipe that carries the child's error text. finish() closes it.
    int errPipe = -1;
};

// The child waits on the gate, runs qdl, sends its error text through a pipe of its own and gives
// qdl's status as its exit status. The caller must close its own write end of the gate, or the
// child never starts, and then call finish() once to collect the result.
Child startQdl(const std::vector<std::string>& args, const int gate[2]) {
    int errPipe[2];
    if (pipe(errPipe) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        close(errPipe[0]);
        // The child inherited this write end too. While it stayed open, its own read of the gate
        // would never see the end of input.
        close(gate[1]);
        char c;
        // Nothing is ever written to the gate, so the read returns 0 once the last write end is
        // closed. Only a read interrupted by a signal is tried again.
        while (read(gate[0], &c, 1) < 0 && errno == EINTR) {
        }
        const QdlRun r = qdl(args);
        (void)!write(errPipe[1], r.err.data(), r.err.size());
        // _exit skips the exit handlers and the stdio buffers copied from the test process, which
        // would otherwise run or be printed a second time.
        _exit(r.status);
    }
    // With this copy left open in the parent, finish() would never reach the end of the child's
    // output.
    close(errPipe[1]);
    return {pid, errPipe[0]};
}

// The pipe is read to its end before the child is waited for. The other way round, a child blocked
// on a full pipe and a parent waiting for its exit would stand still for good.
QdlRun finish(const Child& child) {
    QdlRun r;
    char buf[512];
    for (ssize_t n; (n = read(child.errPipe, buf, sizeof buf)) != 0;) {
        if (n > 0)
            r.err.append(buf, std::size_t(n));
        else if (errno != EINTR)
            break;
    }
    close(child.errPipe);
    int status = 0;
    // Only a normal exit sets the status; a child ended by a signal leaves the value QdlRun starts
    // with.
    if (waitpid(child.pid, &status, 0) == child.pid && WIFEXITED(status))
        r.status = WEXITSTATUS(status);
    return r;
}

// Without locks (a file server without a lock manager) only the write itself
// can keep the second import from replacing the first; with them, the
// program's case-blind look-up is made again under the lock, which alone
// stops 1001.fff from being written beside 1001.FFF.
TEST_F(ImportFixture, OfTwoImportsOfOneFileAtOnceExactlyOneWritesItWhole) {
    // A directory of its own keeps the CSVs and the reference files out of the listing checked
    // after each round.
    const fs::path race = dir.path() / "race";
    fs::create_directory(race);
    // The two inputs differ in length and content, so a file mixed from both, or cut short,
    // matches neither expected result.
    std::string small = names + "A,B,C,D,E,F,1\r\n", large = names;
    for (int i = 0; i < 120; ++i) large += "LONGER TEXT,B,C,D,E,F,2\r\n";
    const std::string csvs[] = {(dir.path() / "a.csv").string(), (dir.path() / "b.csv").string()};
    writeFile(csvs[0], small);
    writeFile(csvs[1], large);
    std::string expected[2];
    // Each CSV is first imported alone, which gives the exact bytes its import must leave if it
    // wins.
    for (int i = 0; i < 2; ++i) {
        const std::string ref = (dir.path() / ("REF" + std::to_string(i) + ".FFF")).string();
        ASSERT_EQ(qdl({"import", csvs[i], ref}).status, 0);
        expected[i] = readFile(ref);
    }
    // Equal results could not show which of the two imports had written the file.
    ASSERT_NE(expected[0], expected[1]);

    // names holds the output name for each of the two children; lockError is the errno that
    // locking is made to fail with, 0 meaning that locks work.
    struct Case {
        std::string names[2];
        int lockError;
    } cases[] = {
        {{"1001.FFF", "1001.FFF"}, 0},
        {{"1001.FFF", "1001.FFF"}, ENOLCK},
        {{"1001.FFF", "1001.fff"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.names[1] + (c.lockError ? ", no locks" : ""));
        // Set before the children are forked, so that both inherit it.
        failLocksForTests(c.lockError);
        // A shared_ptr given a deleter calls it even for a null pointer. Locks therefore work
        // again at the end of the case, also when an ASSERT leaves the test early.
        const std::shared_ptr<void> locksAgain(nullptr, [](void*) { failLocksForTests(0); });
        // Which child gets ahead is up to the scheduler, so the race is run many times to reach
        // different interleavings.
        for (int round = 0; round < 100; ++round) {
            std::string outs[2];
            Child children[2];
            int gate[2];
            ASSERT_EQ(pipe(gate), 0);
            for (int i = 0; i < 2; ++i) {
                outs[i] = (race / c.names[i]).string();
                children[i] = startQdl({"import", csvs[i], outs[i]}, gate);
            }
            // Both children have closed their copies or will do so before they read, so this close
            // lets them go together.
            close(gate[1]);
            // Both are running by now, so collecting the first before the second does not put them
            // in order.
            const QdlRun runs[2] = {finish(children[0]), finish(children[1])};
            close(gate[0]);

            // Two successes would mean that one import replaced the other's file, none that both
            // gave way.
            ASSERT_EQ((runs[0].status == 0) + (runs[1].status == 0), 1)
                << "round " << round << ": " << runs[0].err << runs[1].err;
            const int won = runs[0].status == 0 ? 0 : 1;
            const QdlRun& lost = runs[1 - won];
            EXPECT_EQ(lost.status, 1);
            // The loser names the file in the winner's spelling, which in the last case may differ
            // from the one it was asked for.
            EXPECT_EQ(lost.err, "qdl: " + outs[won] + ": exists; give --force to replace it\n");
            ASSERT_EQ(namesBesideLocks(race),
                      std::vector<std::string>{fs::path(outs[won]).filename().string()})
                << "round " << round;
            ASSERT_EQ(readFile(outs[won]), expected[won]) << "round " << round;
            // Without --force the next round needs the name to be free again.
            fs::remove(outs[won]);
        }
    }
}

// What the save in progress leaves is what the import then finds: the file
// now held by the copy that saved it, or there in another case.
TEST_F(ImportFixture, AnImportWaitsForASaveOfTheFileInProgressThenLooksAgain) {
    writeFile(csv, names + "A,B,C,D,E,F,1\r\n");
    const std::string lower = (dir.path() / "1001.fff").string();
    // What happens to the file while the import waits. The trace shows it as a number: 0, 1 or 2.
    enum Meanwhile { nothing, held, written };
    struct Case {
        Meanwhile meanwhile;
        bool force;
        int status;
        std::vector<std::string> files;
    } cases[] = {
        {nothing, false, 0, {"1001.FFF", "in.csv"}},
        {held, true, 2, {"in.csv"}},
        {written, false, 1, {"1001.fff", "in.csv"}},
        {written, true, 0, {"1001.fff", "in.csv"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.meanwhile) + (c.force ? " --force" : ""));
        // The lock is taken after the fork: a child sharing its open file
        // would hold it too.
        int gate[2];
        ASSERT_EQ(pipe(gate), 0);
        std::vector<std::string> args = {"import", csv, out};
        if (c.force) args.insert(args.begin() + 1, "--force");
        const Child child = startQdl(args, gate);
        // Kept in an optional so that reset() can let the lock go in the middle of the loop body.
        std::optional<SaveLock> save(std::in_place, out);
        close(gate[1]);
        close(gate[0]);
        // Gives the child 0.3 seconds to reach the lock. One that did not wait would normally have
        // finished by then.
        usleep(300000);
        int status = 0;
        // With WNOHANG, waitpid returns 0 while the child is still running and its process id once
        // it has ended.
        EXPECT_EQ(waitpid(child.pid, &status, WNOHANG), 0) << "the import did not wait";
        EXPECT_FALSE(fs::exists(out));
        // Declared in the loop body, so the hold outlasts the save lock and is still there when
        // the import looks again.
        FileHold hold;
        if (c.meanwhile == held) {
            ASSERT_TRUE(hold.take(out, 1700000000));
        }
        if (c.meanwhile == written) writeFile(lower, "OLD");
        // The hold or the new file is in place before the lock goes. In the other order the import
        // could look too early and miss it.
        save.reset();
        const QdlRun r = finish(child);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_EQ(namesBesideLocks(dir.path()), c.files);
        if (c.meanwhile == written) {
            // The old content must survive exactly when --force was not given.
            EXPECT_EQ(readFile(lower) == "OLD", !c.force);
        }
        // Removing a file that is not there is no error, so both spellings can be cleared whatever
        // the case left.
        fs::remove(out);
        fs::remove(lower);
    }
}

// A save lock that is never let go, or another program's locks on the lock
// file: the import ends all the same, within the wait a save would make (a
// short one here), and writes nothing.
TEST_F(ImportFixture, AnImportEndsWhateverLocksOthersHoldAndThenWritesNothing) {
    // Short enough for four cases in a row. The guard that follows restores the usual limit
    // however the test ends.
    setImportLockLimitForTests(std::chrono::milliseconds(300));
    const std::shared_ptr<void> limitAgain(
        nullptr, [](void*) { setImportLockLimitForTests(saveLockLimit); });
    writeFile(csv, names + "A,B,C,D,E,F,1\r\n");
    const std::string saving = "qdl: " + out + ": being saved by another copy; not written\n";
    // hold runs in another process, which is then left stopped. The SaveLock in the first one is
    // static so that it outlives the function that makes it and stays locked.
    struct Case {
        const char* what;
        std::function<void()> hold;
        std::string err;
    } cases[] = {
        {"a copy stopped in its save", [&] { static SaveLock lock(out); }, saving},
        {"a read lock of the save byte",
         [&] {
             placeLocks(lockFileFor(out), {{F_RDLCK, 0, 1}});
         },
         saving},
        {"a whole-file write lock",
         [&] {
             // A length of 0 reaches to the end of the file however far it grows, so this lock
             // covers the save byte and everything after it.
             placeLocks(lockFileFor(out), {{F_WRLCK, 0, 0}});
         },
         saving},
        // Told from a hold it cannot be.
        {"a whole-file read lock",
         [&] {
             placeLocks(lockFileFor(out), {{F_RDLCK, 0, 0}});
         },
         "qdl: " + out + ": in use by a copy of quendal; not written\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            // Taken and let go inside these braces, so that this process holds nothing when the
            // import runs.
            FileHold made;
            ASSERT_TRUE(made.take(out, 1));
        }
        const pid_t other = stoppedChild(c.hold);
        // Ten seconds is far beyond the 300 ms limit, so an import that hangs fails the test
        // instead of stalling it. Status and message are joined into one string, such as "2 qdl:
        // ...", to be compared at once.
        EXPECT_EQ(answerWithin(std::chrono::seconds(10),
                               [&] {
                                   const QdlRun r = qdl({"import", csv, out});
                                   return std::to_string(r.status) + " " + r.err;
                               }),
                  "2 " + c.err);
        // The stopped process keeps its locks until it ends, and the next case needs them gone.
        endChild(other);
        EXPECT_EQ(namesBesideLocks(dir.path()), std::vector<std::string>{"in.csv"});
    }
}

TEST_F(ImportFixture, AnImportIsTheFilesLastWriterUnderTheNameItWrote) {
    const std::string user = getpwuid(geteuid())->pw_name;
    const std::string lower = (dir.path() / "1001.fff").string();
    // In the second case the import is asked for 1001.FFF but writes 1001.fff, and the writer must
    // be found under that spelling.
    struct Case {
        std::string existing;  // the spelling on disk before, if any
        std::string written;
    } cases[] = {{"", out}, {lower, lower}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        if (!c.existing.empty()) writeFile(c.existing, "OLD");
        const std::time_t before = std::time(nullptr);
        ASSERT_EQ(import(names + "A,B,C,D,E,F,1\r\n", {"--force"}).status, 0);
        const auto writer = lastWriter(c.written);
        ASSERT_TRUE(writer.has_value());
        EXPECT_EQ(writer->user, user);
        // Times are in whole seconds, so an import within the same second gives an equal value.
        EXPECT_GE(writer->at, before);
        fs::remove(c.written);
    }
}

TEST_F(ImportFixture, OutputNamesQuendalCannotLoadAndUnwritablePlacesAreRefused) {
    writeFile(csv, names);
    // Eleven characters before the point, where a DOS name has at most eight.
    const std::string longName = (dir.path() / "TOOLONGNAME.FFF").string();
    const QdlRun r = qdl({"import", csv, longName});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "qdl: " + longName +
                         ": not a DOS name (up to 8 characters, a point, up to 3), which quendal "
                         "could not load\n");
    EXPECT_FALSE(fs::exists(longName));

    // The directory NO is never made, so the message ends with the system's own reason.
    const std::string nowhere = (dir.path() / "NO" / "1001.FFF").string();
    EXPECT_EQ(qdl({"import", csv, nowhere}).err,
              "qdl: " + nowhere + ": cannot be written: No such file or directory\n");
    EXPECT_EQ(qdl({"import", (dir.path() / "none.csv").string(), out}).err,
              "qdl: " + (dir.path() / "none.csv").string() + ": not found\n");
    // A missing output name, or an option that import does not take, is a fault of the command
    // line and gives 2, not the 1 of refused input.
    EXPECT_EQ(qdl({"import", csv}).status, 2);
    EXPECT_EQ(qdl({"import", "--format", "json", csv, out}).status, 2);
}

TEST_F(ImportFixture, StandardInputServesAsTheCsvNamedDash) {
    // The header ends in CR LF and the record in LF alone; mixed line ends are accepted.
    const QdlRun r = qdl({"import", "-", out}, names + "A,B,C,D,E,F,7\n");
    ASSERT_EQ(r.status, 0) << r.err;
    auto store = std::make_unique<RecordStore>();
    ASSERT_EQ(parseDataFile(readFile(out), *store), LoadError::none);
    EXPECT_EQ(store->recordCount, 1);
    EXPECT_EQ(store->record(1).number, 7);
}

// The imported file is opened by the program itself, so this covers what parsing alone cannot:
// that it is found when its name is typed in lower case, and that its values reach the screen and
// the store.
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
    // The blank after the 2 is part of the check, so a count such as 20 would not pass.
    EXPECT_EQ(h.at(10, 43, 16), "NO.  RECORDS: 2 ");
    // Records count from 1 but texts from 0, so this is the third column of the second row, dto
    // turned to upper case.
    EXPECT_EQ(h.app.store.record(2).text[2], "DTO");
    EXPECT_EQ(h.app.store.record(1).number, 125.5);
    EXPECT_EQ(h.app.store.fieldNames[6], "AMOUNT");
}

}  // namespace
}  // namespace quendal::qdl::test
