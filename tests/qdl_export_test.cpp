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

using quendal::test::TempDir;
using quendal::test::writeFile;

// A JSON reader just large enough for the export: objects, arrays, strings
// with escapes, numbers, true, false and null.
struct Json {
    std::variant<std::nullptr_t, bool, double, std::string, std::vector<Json>,
                 std::map<std::string, Json>>
        v;
    const Json& operator[](const std::string& key) const {
        return std::get<std::map<std::string, Json>>(v).at(key);
    }
    const Json& operator[](std::size_t i) const { return std::get<std::vector<Json>>(v).at(i); }
    std::size_t size() const { return std::get<std::vector<Json>>(v).size(); }
    const std::string& str() const { return std::get<std::string>(v); }
    double num() const { return std::get<double>(v); }
};

class JsonReader {
public:
    explicit JsonReader(std::string_view s) : s_(s) {}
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
    void expect(char c) {
        space();
        if (i_ >= s_.size() || s_[i_] != c) throw std::runtime_error(std::string("expected ") + c);
        ++i_;
    }
    bool peek(char c) {
        space();
        return i_ < s_.size() && s_[i_] == c;
    }
    std::string string() {
        expect('"');
        std::string out;
        while (s_.at(i_) != '"') {
            char c = s_[i_++];
            if (static_cast<unsigned char>(c) < 0x20) throw std::runtime_error("raw control");
            if (c == '\\') {
                const char e = s_.at(i_++);
                const std::map<char, char> simple = {{'"', '"'},  {'\\', '\\'}, {'/', '/'},
                                                     {'b', '\b'}, {'f', '\f'},  {'n', '\n'},
                                                     {'r', '\r'}, {'t', '\t'}};
                if (e == 'u') {
                    const unsigned code = std::stoul(std::string(s_.substr(i_, 4)), nullptr, 16);
                    i_ += 4;
                    if (code >= 0x80) throw std::runtime_error("only ASCII escapes expected");
                    c = char(code);
                } else {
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
            if (!peek(']')) do
                    items.push_back(value());
                while (peek(',') && (expect(','), true));
            expect(']');
            return {items};
        }
        if (peek('"')) return {string()};
        const std::size_t start = i_;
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
    EXPECT_EQ(r.err, "");
    const std::string expected =
        "file,record,DATE,P.O.,\"VENDOR, NAME\",\"SAY \"\"WHAT\"\"\",,,AMOUNT $\r\n" + ppp +
        ",1,880106,1001,\"BALLASTS, 12 @ 18.75\",CAF\xC3\x89 \xE2\x95\x90\xE2\x95\x90,,,"
        "373.8\r\n" +
        ppp + ",2,880112,1002,,,,,0.5\r\n" +  //
        ppp + ",3,,,,,,,0.05\r\n" +           //
        fff + ",1,230110,PUMP,,,,,250110\r\n";
    EXPECT_EQ(r.out, expected);

    std::vector<CsvRow> rows;
    std::string problem;
    ASSERT_TRUE(readCsv(r.out, rows, problem)) << problem;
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

    const QdlRun none = qdl({"export", "--format=json", (dir.path() / "NONE").string()});
    EXPECT_EQ(none.out, "[]\n");
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(qdl({"export", empty}).out,
              "file,record,F1,F2,F3,F4,F5,F6,DUE\r\n");  // the header alone
}

TEST_F(ExportFixture, FilesThatCannotBeReadAreNamedAndTheOthersStillExported) {
    const std::string bad = (dir.path() / "BAD.PPP").string();
    std::string binary;
    for (int i = 0; i < 4096; ++i) binary += char(i * 37 % 256);
    writeFile(bad, binary);
    const std::string missing = (dir.path() / "8899.PPP").string();
    const std::string folder = dir.path().string();
    const std::string shortFile = (dir.path() / "SHORT.PPP").string();
    writeFile(shortFile,
              "\"AMOUNT\",5,\"T\",7,\"A\",\"B\",\"C\",\"D\",\"E\",\"F\",\"\"\r\n"
              "\"1\",\"2\",\"3\",\"4\",\"5\",\"6\",7\r\n");

    for (const char* format : {"csv", "json"}) {
        const QdlRun r =
            qdl({"export", "--format", format, missing, ppp, bad, folder, shortFile, fff});
        EXPECT_EQ(r.status, 1) << format;
        EXPECT_NE(r.err.find("qdl: " + missing + ": not found\n"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("qdl: " + bad + ": "), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("qdl: " + folder + ": is a directory\n"), std::string::npos);
        EXPECT_NE(r.err.find("qdl: " + shortFile + ": "), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 4) << r.err;
        // Both good files are there, and nothing of the failed ones.
        EXPECT_NE(r.out.find(ppp), std::string::npos);
        EXPECT_NE(r.out.find(fff), std::string::npos);
        EXPECT_EQ(r.out.find(shortFile), std::string::npos);
    }
    const Json doc =
        JsonReader(qdl({"export", "--format", "json", missing, ppp, fff}).out).document();
    EXPECT_EQ(doc.size(), 2u);
}

TEST(QdlExport, UsageMistakes) {
    const QdlRun noFiles = qdl({"export"});
    EXPECT_EQ(noFiles.status, 2);
    EXPECT_EQ(noFiles.err, "qdl: export: no data file given\n");
    const QdlRun format = qdl({"export", "--format", "xml", "X"});
    EXPECT_EQ(format.status, 2);
    EXPECT_EQ(format.err, "qdl: export: unknown format 'xml' (csv or json)\n");
}

}  // namespace
}  // namespace quendal::qdl::test
