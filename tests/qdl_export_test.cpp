// qdl export: golden CSV and JSON, read back by a CSV and a JSON reader, and
// the files that cannot be exported.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <variant>

#include "qdl/csv.h"
#include "qdl_run.h"

namespace quendal::qdl::test {
namespace {

namespace fs = std::filesystem;

// A JSON reader just large enough for the export: objects, arrays, strings
// with escapes, numbers, true, false and null.
struct Json {
    // A number is held as a double whatever its form in the text, so a record number is compared
    // through num() like any other.
    std::variant<std::nullptr_t, bool, double, std::string, std::vector<Json>,
                 std::map<std::string, Json>>
        v;
    // A value of another kind throws from get, and a key that is not there throws from at. A test
    // that expects another shape therefore fails with an exception and does not go on with a
    // made-up value.
    const Json& operator[](const std::string& key) const {
        return std::get<std::map<std::string, Json>>(v).at(key);
    }
    const Json& operator[](std::size_t i) const { return std::get<std::vector<Json>>(v).at(i); }
    // Works for arrays only; called on an object it throws.
    std::size_t size() const { return std::get<std::vector<Json>>(v).size(); }
    const std::string& str() const { return std::get<std::string>(v); }
    double num() const { return std::get<double>(v); }
};

// Reads by recursive descent: value() looks at the next character and calls itself for members and
// items, with i_ as the one position they all move. The text is only viewed, not copied, so it
// must live until document() returns; the Json handed back owns its strings.
class JsonReader {
public:
    explicit JsonReader(std::string_view s) : s_(s) {}
    // Takes exactly one value with nothing but white space after it, so two documents in a row or
    // stray text at the end throw.
    Json document() {
        Json j = value();
        space();
        if (i_ != s_.size()) throw std::runtime_error("text after the document");
        return j;
    }

private:
    void space() {
        while (i_ < s_.size() && std::string_view(" \t\r\n").find(s_[i_]) != std::string_view::npos)
            ++i_;
    }
    // Skips white space and then consumes the one character asked for, or throws. string() uses it
    // for the opening quote only, as blanks inside a string belong to the text.
    void expect(char c) {
        space();
        if (i_ >= s_.size() || s_[i_] != c) throw std::runtime_error(std::string("expected ") + c);
        ++i_;
    }
    // Skips white space but leaves the character itself unread, so the caller still has to consume
    // it with expect().
    bool peek(char c) {
        space();
        return i_ < s_.size() && s_[i_] == c;
    }
    std::string string() {
        expect('"');
        std::string out;
        // at() throws when the text ends before the closing quote, so a string cut short cannot
        // run past the end.
        while (s_.at(i_) != '"') {
            char c = s_[i_++];
            // The cast matters: where char is signed, the bytes of a UTF-8 letter are negative and
            // would be taken for control characters.
            if (static_cast<unsigned char>(c) < 0x20) throw std::runtime_error("raw control");
            if (c == '\\') {
                const char e = s_.at(i_++);
                const std::map<char, char> simple = {{'"', '"'},  {'\\', '\\'}, {'/', '/'},
                                                     {'b', '\b'}, {'f', '\f'},  {'n', '\n'},
                                                     {'r', '\r'}, {'t', '\t'}};
                if (e == 'u') {
                    const unsigned code = std::stoul(std::string(s_.substr(i_, 4)), nullptr, 16);
                    i_ += 4;
                    // One char is appended for each escape, which is right only for ASCII. Letters
                    // above that are expected as plain UTF-8 bytes in the output.
                    if (code >= 0x80) throw std::runtime_error("only ASCII escapes expected");
                    c = char(code);
                } else {
                    // A letter that is no JSON escape is not in the map, and at() throws.
                    c = simple.at(e);
                }
            }
            out += c;
        }
        ++i_;
        return out;
    }
    Json value() {
        space();
        if (peek('{')) {
            expect('{');
            std::map<std::string, Json> members;
            // An empty object skips the loop. The condition consumes a comma and goes on, and
            // string() then insists on a quote, so a comma before the closing brace is an error.
            if (!peek('}')) do {
                    const std::string key = string();
                    expect(':');
                    members[key] = value();
                } while (peek(',') && (expect(','), true));
            expect('}');
            return {members};
        }
        if (peek('[')) {
            expect('[');
            std::vector<Json> items;
            // As with the members: after a comma another value must follow, and a closing bracket
            // in its place ends up as an empty number and throws.
            if (!peek(']')) do
                    items.push_back(value());
                while (peek(',') && (expect(','), true));
            expect(']');
            return {items};
        }
        if (peek('"')) return {string()};
        const std::size_t start = i_;
        // What starts with no brace, bracket or quote is read as a number: the longest run of
        // characters that can occur in one. Any other word gives an empty run and is refused
        // below.
        while (i_ < s_.size() &&
               std::string_view("+-.0123456789eE").find(s_[i_]) != std::string_view::npos)
            ++i_;
        const std::string number(s_.substr(start, i_ - start));
        // JSON's own number grammar: no leading point, no bare sign.
        if (number.empty() || number[0] == '.' || number[0] == '+' ||
            (number[0] == '-' && (number.size() == 1 || number[1] == '.')))
            throw std::runtime_error("not a JSON number: " + number);
        return {std::stod(number)};
    }
    std::string_view s_;
    std::size_t i_ = 0;
};

// Two files with what a CSV or JSON writer must take care of: commas, quotes
// (doubled inside the data file), CP437 letters and lines, small numbers.
struct ExportFixture : ::testing::Test {
    TempDir dir;
    std::string ppp, fff;
    void SetUp() override {
        ppp = (dir.path() / "8801.PPP").string();
        fff = (dir.path() / "1001.FFF").string();
        // The header line has the number's name first and the date line last, while in the records
        // the number comes last. The values .5 and 5E-002 are there to be written out as 0.5 and
        // 0.05, and the bytes 0x90 and 0xCD to become É and ═ in UTF-8.
        writeFile(ppp,
                  "\"AMOUNT $\",3,\"PURCHASE ORDERS\",7,\"DATE\",\"P.O.\",\"VENDOR, NAME\","
                  "\"SAY \"\"WHAT\"\"\",\"\",\"\",\"JANUARY 1988\"\r\n"
                  "\"880106\",\"1001\",\"BALLASTS, 12 @ 18.75\",\"CAF\x90 \xCD\xCD\",\"\",\"\","
                  "373.8\r\n"
                  "\"880112\",\"1002\",\"\",\"\",\"\",\"\",.5\r\n"
                  "\"\",\"\",\"\",\"\",\"\",\"\",5E-002\r\n");
        writeFile(fff, dataFile({"\"230110\",\"PUMP\",\"\",\"\",\"\",\"\",250110"}));
    }
};

TEST_F(ExportFixture, CsvIsRfc4180WithTheFirstFilesNamesAndCrLf) {
    const QdlRun r = qdl({"export", ppp, fff});
    EXPECT_EQ(r.status, 0);
    // Differing names are worth a warning but are no failure: the status is 0 and the rows of the
    // second file are written.
    EXPECT_EQ(r.err, "qdl: " + fff + ": field names differ from " + ppp +
                         "'s; its rows are under " + ppp + "'s header\n");
    // The number moves to the last column, behind the six texts, and the two empty names become
    // field5 and field6. Only fields with a comma or a quote are put in quotes.
    const std::string expected =
        "file,record,DATE,P.O.,\"VENDOR, NAME\",\"SAY \"\"WHAT\"\"\",field5,field6,AMOUNT "
        "$\r\n" +
        ppp +
        ",1,880106,1001,\"BALLASTS, 12 @ 18.75\",CAF\xC3\x89 \xE2\x95\x90\xE2\x95\x90,,,"
        "373.8\r\n" +
        ppp + ",2,880112,1002,,,,,0.5\r\n" +  //
        ppp + ",3,,,,,,,0.05\r\n" +           //
        fff + ",1,230110,PUMP,,,,,250110\r\n";
    EXPECT_EQ(r.out, expected);

    std::vector<CsvRow> rows;
    std::string problem;
    ASSERT_TRUE(readCsv(r.out, rows, problem)) << problem;
    // The header, three records of the first file and one of the second. Each row has nine fields:
    // file, record, six texts and the number.
    ASSERT_EQ(rows.size(), 5u);
    for (const CsvRow& row : rows) EXPECT_EQ(row.fields.size(), 9u);
    EXPECT_EQ(rows[0].fields[4], "VENDOR, NAME");
    EXPECT_EQ(rows[0].fields[5], "SAY \"WHAT\"");
    EXPECT_EQ(rows[1].fields[4], "BALLASTS, 12 @ 18.75");
    EXPECT_EQ(rows[4].fields[0], fff);
}

TEST_F(ExportFixture, JsonIsOneArrayOfFilesThatAJsonReaderTakes) {
    const QdlRun r = qdl({"export", "--format", "json", ppp, fff});
    EXPECT_EQ(r.status, 0);
    // Here the names stay as they are in each file, empty ones included, with the number's name
    // last to match the order of the values.
    const std::string expected =
        "[\n"
        "  {\n"
        "    \"file\": \"" +
        ppp +
        "\",\n"
        "    \"title\": \"PURCHASE ORDERS\",\n"
        "    \"dateLine\": \"JANUARY 1988\",\n"
        "    \"fieldNames\": [\"DATE\", \"P.O.\", \"VENDOR, NAME\", \"SAY \\\"WHAT\\\"\", \"\", "
        "\"\", \"AMOUNT $\"],\n"
        "    \"records\": [\n"
        "      {\"record\": 1, \"texts\": [\"880106\", \"1001\", \"BALLASTS, 12 @ 18.75\", "
        "\"CAF\xC3\x89 \xE2\x95\x90\xE2\x95\x90\", \"\", \"\"], \"number\": 373.8},\n"
        "      {\"record\": 2, \"texts\": [\"880112\", \"1002\", \"\", \"\", \"\", \"\"], "
        "\"number\": 0.5},\n"
        "      {\"record\": 3, \"texts\": [\"\", \"\", \"\", \"\", \"\", \"\"], \"number\": 0.05}\n"
        "    ]\n"
        "  },\n"
        "  {\n"
        "    \"file\": \"" +
        fff +
        "\",\n"
        "    \"title\": \"TITLE\",\n"
        "    \"dateLine\": \"\",\n"
        "    \"fieldNames\": [\"F1\", \"F2\", \"F3\", \"F4\", \"F5\", \"F6\", \"DUE\"],\n"
        "    \"records\": [\n"
        "      {\"record\": 1, \"texts\": [\"230110\", \"PUMP\", \"\", \"\", \"\", \"\"], "
        "\"number\": 250110}\n"
        "    ]\n"
        "  }\n"
        "]\n";
    EXPECT_EQ(r.out, expected);

    // The comparison above fixes the exact bytes; reading them back shows that they are also valid
    // JSON with the right values behind the escapes.
    const Json doc = JsonReader(r.out).document();
    ASSERT_EQ(doc.size(), 2u);
    EXPECT_EQ(doc[0]["file"].str(), ppp);
    EXPECT_EQ(doc[0]["fieldNames"][3].str(), "SAY \"WHAT\"");
    EXPECT_EQ(doc[0]["records"].size(), 3u);
    EXPECT_EQ(doc[0]["records"][0]["texts"][3].str(), "CAF\xC3\x89 \xE2\x95\x90\xE2\x95\x90");
    EXPECT_EQ(doc[0]["records"][1]["record"].num(), 2);
    EXPECT_EQ(doc[0]["records"][2]["number"].num(), 0.05);
    EXPECT_EQ(doc[1]["records"][0]["number"].num(), 250110);
}

TEST_F(ExportFixture, AFileWithoutRecordsIsAnEmptyListAndNoFilesAnEmptyArray) {
    const std::string empty = (dir.path() / "EMPTY.PPP").string();
    writeFile(empty, dataFile({}));
    const QdlRun r = qdl({"export", "--format=json", empty});
    EXPECT_EQ(JsonReader(r.out).document()[0]["records"].size(), 0u);
    EXPECT_NE(r.out.find("\"records\": []\n"), std::string::npos);

    // With no file that can be read the output is still a valid document, and the status 1 tells
    // that something failed.
    const QdlRun none = qdl({"export", "--format=json", (dir.path() / "NONE").string()});
    EXPECT_EQ(none.out, "[]\n");
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(qdl({"export", empty}).out,
              "file,record,F1,F2,F3,F4,F5,F6,DUE\r\n");  // the header alone
}

TEST_F(ExportFixture, FilesThatCannotBeReadAreNamedAndTheOthersStillExported) {
    const std::string bad = (dir.path() / "BAD.PPP").string();
    std::string binary;
    // 37 is odd, so its multiples run through all 256 byte values before they repeat. The file
    // holds each of them 16 times, NUL and line ends included.
    for (int i = 0; i < 4096; ++i) binary += char(i * 37 % 256);
    writeFile(bad, binary);
    const std::string missing = (dir.path() / "8899.PPP").string();
    const std::string folder = dir.path().string();
    const std::string shortFile = (dir.path() / "SHORT.PPP").string();
    // The header announces five records and only one follows, so the file fails after a good
    // record has been read.
    writeFile(shortFile,
              "\"AMOUNT\",5,\"T\",7,\"A\",\"B\",\"C\",\"D\",\"E\",\"F\",\"\"\r\n"
              "\"1\",\"2\",\"3\",\"4\",\"5\",\"6\",7\r\n");

    for (const char* format : {"csv", "json"}) {
        // The files that fail stand before, between and after the first good one, so neither the
        // CSV header nor the commas of the JSON array may depend on the first name given.
        const QdlRun r =
            qdl({"export", "--format", format, missing, ppp, bad, folder, shortFile, fff});
        EXPECT_EQ(r.status, 1) << format;
        EXPECT_NE(r.err.find("qdl: " + missing + ": not found\n"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("qdl: " + bad + ": "), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("qdl: " + folder + ": is a directory\n"), std::string::npos);
        EXPECT_NE(r.err.find("qdl: " + shortFile + ": "), std::string::npos) << r.err;
        // and, in CSV, that 1001.FFF's rows are under 8801.PPP's names
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'),
                  format == std::string("csv") ? 5 : 4)
            << r.err;
        // Both good files are there, and nothing of the failed ones.
        EXPECT_NE(r.out.find(ppp), std::string::npos);
        EXPECT_NE(r.out.find(fff), std::string::npos);
        // The one good record of the short file must not appear either: a file is exported whole
        // or not at all.
        EXPECT_EQ(r.out.find(shortFile), std::string::npos);
    }
    const Json doc =
        JsonReader(qdl({"export", "--format", "json", missing, ppp, fff}).out).document();
    // The first file gives nothing, and the array must still parse with two objects and no stray
    // comma.
    EXPECT_EQ(doc.size(), 2u);
}

// One store serves every file in turn: each file's rows are those it gives
// alone, whatever came before it (longer texts, more records, a file that
// stopped loading halfway).
TEST_F(ExportFixture, EachFileGivesTheRowsItGivesAloneWhateverCameBefore) {
    const std::string longer = (dir.path() / "LONG.PPP").string();
    const std::string half = (dir.path() / "HALF.PPP").string();
    const std::string none = (dir.path() / "NONE.PPP").string();
    const std::string lots(200, 'X');
    writeFile(longer, dataFile({"\"" + lots + "\",\"" + lots + "\",\"A\",\"B\",\"C\",\"D\",1",
                                "\"2\",\"" + lots + "\",\"\",\"\",\"\",\"E\",2",
                                "\"3\",\"3\",\"3\",\"3\",\"3\",\"3\",3"}));
    // The first record is good and the second breaks off at its number, so the store is left half
    // filled when the next file is loaded.
    writeFile(half, dataFile({"\"SHORT\",\"\",\"\",\"\",\"\",\"\",4", "\"1\",\"2\",NOT A NUMBER"}));
    writeFile(none, dataFile({}));
    // the last one 1001.FFF again, read once
    const std::vector<std::string> files = {longer, half, fff,
                                            none,   ppp,  (dir.path() / "." / "1001.FFF").string()};
    // Cuts out the header with its CR LF, so that its length is also the number of characters to
    // drop from a CSV made from one file.
    const auto header = [](const std::string& out) { return out.substr(0, out.find("\r\n") + 2); };
    for (const std::string form : {"csv", "jsonl"}) {
        std::vector<std::string> args = {"export", "-f", form};
        args.insert(args.end(), files.begin(), files.end());
        const QdlRun all = qdl(args);
        // The half-readable file makes the status 1 in both forms, though the other files are all
        // exported.
        EXPECT_EQ(all.status, 1) << form;
        std::string expected = form == "csv" ? header(qdl({"export", longer}).out) : "";
        // The files that should give rows, in the order of the command line. The broken one and
        // the empty one add nothing, and 1001.FFF counts once although it is named a second time
        // through "./".
        for (const std::string& file : {longer, fff, ppp}) {
            const std::string alone = qdl({"export", "-f", form, file}).out;
            expected += alone.substr(form == "csv" ? header(alone).size() : 0);
        }
        EXPECT_EQ(all.out, expected) << form;
    }
}

// A data file of one record under the given six names, the number's name
// and the date line.
std::string fileOfNames(const std::vector<std::string>& names,
                        const std::string& record = "\"1\",\"2\",\"3\",\"4\",\"5\",\"6\",7") {
    // The number's name is the last in the list but the first in the header line, so a caller has
    // to give seven names.
    std::string header = "\"" + names[6] + "\",1,\"T\",7";
    for (int f = 0; f < 6; ++f) header += ",\"" + names[std::size_t(f)] + "\"";
    return header + ",\"\"\r\n" + record + "\r\n";
}

std::string firstLine(const std::string& text) {
    // Without a CR LF in the text find gives npos, and the whole text is returned.
    return text.substr(0, text.find("\r\n"));
}

TEST(QdlExport, CsvHeaderNamesAreMadeUniqueAsMillerAndCsvkitMakeThem) {
    TempDir dir;
    // In the third case the second X cannot become X_2, since a later field has that name, and
    // becomes X_3. A text there is called number, so the unnamed number, which would take that
    // name, becomes number_2. In the last case FIELD1 and field1 count as two names, as capitals
    // are told apart.
    struct Case {
        std::vector<std::string> names;
        std::string header;
    } cases[] = {
        {{"DATE DONE", "SITE OF WORK", "ACTION NEEDED", "ACTION NEEDED", "ACTION NEEDED",
          "ACTION NEEDED", "DATE DUE YYMMDD"},
         "file,record,DATE DONE,SITE OF WORK,ACTION NEEDED,ACTION NEEDED_2,ACTION NEEDED_3,"
         "ACTION NEEDED_4,DATE DUE YYMMDD"},
        {{"A", "", "A", "", "", "", ""}, "file,record,A,field2,A_2,field4,field5,field6,number"},
        // names the export's own columns take, and a suffix a later name holds
        {{"file", "record", "X", "X", "X_2", "number", ""},
         "file,record,file_2,record_2,X,X_3,X_2,number,number_2"},
        {{"FIELD1", "field1", "", "", "", "", "NUMBER"},
         "file,record,FIELD1,field1,field3,field4,field5,field6,NUMBER"},
    };
    for (const Case& c : cases) {
        const std::string file = (dir.path() / "1001.FFF").string();
        writeFile(file, fileOfNames(c.names));
        const QdlRun r = qdl({"export", file});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(firstLine(r.out), c.header);
    }
    // The path is joined by the compiler, so the macro must be a string literal. The sample has
    // one name four times over, which gives the suffixes _2 to _4.
    const QdlRun samples = qdl({"export", QUENDAL_SAMPLES_DIR "/1001.FFF"});
    EXPECT_EQ(firstLine(samples.out),
              "file,record,DATE DONE,SITE OF WORK,ACTION NEEDED,ACTION NEEDED_2,"
              "ACTION NEEDED_3,ACTION NEEDED_4,DATE DUE YYMMDD");
}

TEST_F(ExportFixture, FilesOfAnotherLayoutAreNamedOnceInCsvAndTheirRowsStillWritten) {
    // Copies with the same names under another file name: one has the layout of the first file,
    // the other that of the second.
    const std::string same = (dir.path() / "8802.PPP").string();
    writeFile(same, readFile(ppp));
    const std::string alike = (dir.path() / "1002.FFF").string();
    writeFile(alike, readFile(fff));
    const std::string missing = (dir.path() / "8899.PPP").string();
    const auto warning = [](const std::string& file, const std::string& first) {
        return "qdl: " + file + ": field names differ from " + first + "'s; its rows are under " +
               first + "'s header\n";
    };
    // Each file is compared with the one that gave the header, not with the one before it. So the
    // copy of 8801.PPP brings no warning after 1001.FFF, while both files of the other layout do.
    struct Case {
        std::vector<std::string> files;
        std::string err;
        int status;
    } cases[] = {
        {{ppp, same}, "", 0},
        {{ppp, fff, same, alike}, warning(fff, ppp) + warning(alike, ppp), 0},
        // the header is the first file read, not the first named
        {{missing, fff, ppp}, "qdl: " + missing + ": not found\n" + warning(ppp, fff), 1},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"export"};
        args.insert(args.end(), c.files.begin(), c.files.end());
        const QdlRun r = qdl(args);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.status, c.status);
        std::vector<CsvRow> rows;
        std::string problem;
        ASSERT_TRUE(readCsv(r.out, rows, problem)) << problem;
        std::size_t records = 1;  // the header
        // Each file of the first layout adds three rows and each of the second adds one, the
        // comparison itself counting as 1. The file that is not there adds 0.
        for (const std::string& f : c.files)
            records += f == ppp || f == same ? 3 : f == fff || f == alike;
        EXPECT_EQ(rows.size(), records);
    }
    // Each JSON object carries its own file's names.
    for (const char* format : {"json", "jsonl"}) {
        // No warning is due here, as no file's rows are put under another's names.
        const QdlRun r = qdl({"export", "-f", format, ppp, fff});
        EXPECT_EQ(r.err, "") << format;
        EXPECT_EQ(r.status, 0);
    }
}

TEST_F(ExportFixture, JsonLinesAreOneObjectPerRecordUnderItsOwnFilesNames) {
    const std::string odd = (dir.path() / "ODD.FFF").string();
    // The texts take the names of all three fixed keys, and A comes twice. Unlike in CSV, the
    // number's own name, here N, is not used: its key is number in each line, so a script can rely
    // on it.
    writeFile(odd, fileOfNames({"number", "file", "A", "A", "", "record", "N"}));
    const QdlRun r = qdl({"export", "--format", "jsonl", ppp, fff, odd});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const std::string expected =
        "{\"file\": \"" + ppp +
        "\", \"record\": 1, \"DATE\": \"880106\", \"P.O.\": \"1001\", \"VENDOR, NAME\": "
        "\"BALLASTS, 12 @ 18.75\", \"SAY \\\"WHAT\\\"\": \"CAF\xC3\x89 \xE2\x95\x90\xE2\x95\x90\", "
        "\"field5\": \"\", \"field6\": \"\", \"number\": 373.8}\n"
        "{\"file\": \"" +
        ppp +
        "\", \"record\": 2, \"DATE\": \"880112\", \"P.O.\": \"1002\", \"VENDOR, NAME\": \"\", "
        "\"SAY \\\"WHAT\\\"\": \"\", \"field5\": \"\", \"field6\": \"\", \"number\": 0.5}\n"
        "{\"file\": \"" +
        ppp +
        "\", \"record\": 3, \"DATE\": \"\", \"P.O.\": \"\", \"VENDOR, NAME\": \"\", "
        "\"SAY \\\"WHAT\\\"\": \"\", \"field5\": \"\", \"field6\": \"\", \"number\": 0.05}\n"
        "{\"file\": \"" +
        fff +
        "\", \"record\": 1, \"F1\": \"230110\", \"F2\": \"PUMP\", \"F3\": \"\", \"F4\": \"\", "
        "\"F5\": \"\", \"F6\": \"\", \"number\": 250110}\n"
        // the fixed keys keep their names; a text's name that takes one of
        // them steps aside
        "{\"file\": \"" +
        odd +
        "\", \"record\": 1, \"number_2\": \"1\", \"file_2\": \"2\", \"A\": \"3\", \"A_2\": \"4\", "
        "\"field5\": \"5\", \"record_2\": \"6\", \"number\": 7}\n";
    EXPECT_EQ(r.out, expected);
    std::size_t lines = 0;
    // Only lines closed by a line feed are counted, so the count of five below also shows that the
    // last object has its line end.
    for (std::size_t at = 0, end; (end = r.out.find('\n', at)) != std::string::npos;
         at = end + 1, ++lines) {
        const Json record = JsonReader(r.out.substr(at, end - at)).document();
        // num() throws if the number was written as a string.
        EXPECT_NO_THROW(record["number"].num());
    }
    EXPECT_EQ(lines, 5u);
    // JSON lines have no brackets around them, so no files means no output at all, where the json
    // format gives an empty array.
    EXPECT_EQ(qdl({"export", "-f", "jsonl", (dir.path() / "NONE").string()}).out, "");
}

TEST_F(ExportFixture, BomAndLfChangeOnlyTheMarkAndTheLineEnds) {
    const std::string plain = qdl({"export", ppp}).out;
    std::string lf = plain;
    // Takes the CR out of each CR LF and leaves the line feed, which gives the text that --lf
    // should write.
    for (std::size_t at; (at = lf.find("\r\n")) != std::string::npos;) lf.erase(at, 1);
    const std::string bom = "\xEF\xBB\xBF";
    struct Case {
        std::vector<std::string> options;
        std::string out;
    } cases[] = {
        {{}, plain},
        {{"--bom"}, bom + plain},
        {{"--lf"}, lf},
        {{"--lf", "--bom"}, bom + lf},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"export"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.push_back(ppp);
        const QdlRun r = qdl(args);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, c.out);
    }
    // RFC 4180 by default: every line, the header's too, ends in CR LF.
    EXPECT_EQ(std::count(plain.begin(), plain.end(), '\n'), 4);
    EXPECT_EQ(std::count(plain.begin(), plain.end(), '\r'), 4);
    // The output starts with the first column's name, so there is no mark unless it is asked for.
    EXPECT_EQ(plain.substr(0, 4), "file");
    for (const char* format : {"json", "jsonl"}) {
        const QdlRun r = qdl({"export", "-f", format, "--bom", ppp});
        // The mistake is found before anything is written: standard output stays empty.
        EXPECT_EQ(r.status, 2) << format;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "qdl: export: --bom is for csv; JSON takes no byte-order mark\n");
    }
}

TEST_F(ExportFixture, OutputGoesIntoTheFileWholeAndNothingToStandardOutput) {
    const std::string target = (dir.path() / "out.csv").string();
    for (const char* format : {"csv", "json", "jsonl"}) {
        // Old content is put there first, so a run that left the file alone or only added to it
        // would fail the comparison.
        writeFile(target, "OLD");
        const QdlRun r = qdl({"export", "-f", format, "-o", target, ppp, fff});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(readFile(target), qdl({"export", "-f", format, ppp, fff}).out) << format;
    }
    // A file that cannot be read still leaves the others in the output.
    const QdlRun partly =
        qdl({"export", "--output=" + target, (dir.path() / "NONE").string(), fff});
    // Unlike the due list, which keeps its old content when a walk stops, the export is written
    // with what could be read, and the status reports the rest.
    EXPECT_EQ(partly.status, 1);
    EXPECT_EQ(readFile(target), qdl({"export", fff}).out);

    const std::string nowhere = (dir.path() / "no" / "out.csv").string();
    const QdlRun r = qdl({"export", "-o", nowhere, ppp});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "qdl: " + nowhere + ": cannot be written: No such file or directory\n");
    // The directory that was lacking must not have been made on the way.
    EXPECT_FALSE(fs::exists(dir.path() / "no"));
    const QdlRun folder = qdl({"export", "-o", dir.path().string(), ppp});
    EXPECT_EQ(folder.status, 2);
    EXPECT_EQ(folder.err, "qdl: " + dir.path().string() + ": cannot be written: is a directory\n");

    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(dir.path())) left.push_back(e.path().filename());
    // A directory is listed in no fixed order, so the names are sorted before they are compared.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"1001.FFF", "8801.PPP", "out.csv"}))
        << "a temporary file stayed";
}

TEST_F(ExportFixture, DashReadsOneDataFileFromStandardInput) {
    const std::string input = readFile(ppp);
    // The dash takes the place of a path: it is the name in the file column and in the warning,
    // and as the first file it also gives the header.
    const QdlRun csv = qdl({"export", "-", fff}, input);
    EXPECT_EQ(csv.status, 0);
    // The first four characters after the header line: the name, a comma, record 1 and the next
    // comma.
    EXPECT_EQ(csv.out.substr(csv.out.find("\r\n") + 2, 4), "-,1,");
    EXPECT_NE(csv.err.find("qdl: " + fff + ": field names differ from -'s"), std::string::npos);
    const Json json = JsonReader(qdl({"export", "-f", "json", "-"}, input).out).document();
    EXPECT_EQ(json[0]["file"].str(), "-");
    EXPECT_EQ(json[0]["records"].size(), 3u);
    const QdlRun lines = qdl({"export", "-f", "jsonl", "-"}, input);
    EXPECT_EQ(JsonReader(lines.out.substr(0, lines.out.find('\n'))).document()["file"].str(), "-");
    // Input that is no data file is reported like a file that cannot be read, with the dash as its
    // name and status 1.
    const QdlRun garbled = qdl({"export", "-"}, "NOT A DATA FILE");
    EXPECT_EQ(garbled.status, 1);
    EXPECT_EQ(garbled.err.substr(0, 8), "qdl: -: ");
}

// What each format must carry exact: quotes, commas, a line break inside a
// text, CP437 letters and a control character.
TEST(QdlExport, AwkwardTextsComeOutExactInEveryFormat) {
    TempDir dir;
    const std::string file = (dir.path() / "1001.FFF").string();
    // The line break stands inside quotes, so it belongs to the third text and does not end the
    // record.
    writeFile(file, fileOfNames({"A", "A", "C", "D", "E", "F", "N"},
                                "\"SAY \"\"HI\"\", \"\"THERE\"\"\",\"ONE, TWO\",\"LINE\r\nBREAK\","
                                "\"CAF\x82 \xB0\xB0\",\"\x1B[2J\",\"\",-0.25"));
    const std::vector<std::string> texts = {"SAY \"HI\", \"THERE\"",
                                            "ONE, TWO",
                                            "LINE\r\nBREAK",
                                            "CAF\xC3\xA9 \xE2\x96\x91\xE2\x96\x91",
                                            "\x1B[2J",
                                            ""};
    std::vector<CsvRow> rows;
    std::string problem;
    ASSERT_TRUE(readCsv(qdl({"export", file}).out, rows, problem)) << problem;
    ASSERT_EQ(rows.size(), 2u);
    // Leaves out the file and record columns in front and the number at the end, so exactly the
    // six texts are compared.
    EXPECT_EQ(std::vector<std::string>(rows[1].fields.begin() + 2, rows[1].fields.end() - 1),
              texts);
    EXPECT_EQ(rows[1].fields.back(), "-0.25");

    const Json json = JsonReader(qdl({"export", "-f", "json", file}).out).document();
    const Json line = JsonReader(qdl({"export", "-f", "jsonl", file}).out).document();
    // The json format gives the texts by position, but a JSON line needs a key for each, so the
    // second A is found under A_2.
    const char* keys[] = {"A", "A_2", "C", "D", "E", "F"};
    for (std::size_t f = 0; f < texts.size(); ++f) {
        EXPECT_EQ(json[0]["records"][0]["texts"][f].str(), texts[f]);
        EXPECT_EQ(line[keys[f]].str(), texts[f]);
    }
    EXPECT_EQ(line["number"].num(), -0.25);
}

TEST(QdlExport, MessagesShowControlCharactersOfFileNamesVisibly) {
    TempDir dir;
    // No such file is made; the message that it is not found is what has to show the name.
    const std::string name = (dir.path() / "X\x1B]0;OWNED\x07.PPP").string();
    const QdlRun r = qdl({"export", name});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "qdl: " + dir.path().string() + "/X^[]0;OWNED^G.PPP: not found\n");
    const QdlRun out = qdl({"export", "-o", dir.path().string() + "/no/\x1B[2J.csv", name});
    // This is the whole of standard error: the output file is refused before the data file, which
    // does not exist either, is reported.
    EXPECT_EQ(out.err, "qdl: " + dir.path().string() +
                           "/no/^[[2J.csv: cannot be written: No such file or directory\n");
}

TEST(QdlExport, UsageMistakes) {
    const QdlRun noFiles = qdl({"export"});
    EXPECT_EQ(noFiles.status, 2);
    EXPECT_EQ(noFiles.err, "qdl: export: no data file given\n");
    // The file X need not exist, as the format is checked first and its message is the only one.
    const QdlRun format = qdl({"export", "--format", "xml", "X"});
    EXPECT_EQ(format.status, 2);
    EXPECT_EQ(format.err, "qdl: export: unknown format 'xml' (csv, json, jsonl or sqlite)\n");
}

}  // namespace
}  // namespace quendal::qdl::test
