// The table writer's rows of views: every form writes a text exactly as the
// field and string writers of qdl/text.h write its UTF-8, whether the view
// holds a data file's CP437 bytes or UTF-8, and whatever the row's size.
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <vector>

#include "qdl/table.h"
#include "qdl/text.h"

namespace quendal::qdl {
namespace {

// Texts with every byte alone and among what a form must escape or quote,
// and random ones; the last are long, so a row outgrows the writer's room.
std::vector<std::string> awkwardTexts() {
    std::vector<std::string> texts = {"",
                                      " ",
                                      "PLAIN",
                                      "A,B",
                                      "SAY \"HI\"",
                                      "\\",
                                      "TAB\tEND",
                                      "CAF\x90, \"\xCD\xCD\"",
                                      "\x82\r\n\x82"};
    for (int code = 0; code < 256; ++code) {
        const std::string c(1, char(code));
        for (const char* around : {"", ",", "\"", "\xFF", "x\\", "\t"})
            texts.push_back(around + c + "MIDDLE" + c + around);
    }
    std::mt19937 random(22);
    for (int i = 0; i < 400; ++i) {
        std::string text(random() % (i < 390 ? 40 : 255), ' ');
        for (char& ch : text)
            ch = char(random() % 4 == 0 ? "\",\r\n\\\t"[random() % 6] : random() % 256);
        texts.push_back(text);
    }
    return texts;
}

// The row expected of cp437, its UTF-8, -12, 0.05 and nothing, from the
// writers of single fields.
std::string expectedRow(TableFormat format, const TableStyle& style, const std::string& utf8) {
    std::string row;
    switch (format) {
        case TableFormat::csv:
            appendCsvField(row, utf8, style.quoteAll);
            row += ',';
            appendCsvField(row, utf8, style.quoteAll);
            row += ",-12,0.05,";
            row += style.lf ? "\n" : "\r\n";
            break;
        case TableFormat::tsv:
            appendTsvField(row, utf8);
            row += '\t';
            appendTsvField(row, utf8);
            row += "\t-12\t0.05\t\n";
            break;
        case TableFormat::jsonl:
            row += "{\"c\": ";
            appendJsonString(row, utf8);
            row += ", \"u\": ";
            appendJsonString(row, utf8);
            row += ", \"i\": -12, \"r\": 0.05, \"n\": null}\n";
            break;
        default:
            break;
    }
    return row;
}

TEST(QdlTable, RowsOfViewsWriteEachTextAsTheFieldWritersWriteItsUtf8) {
    const std::vector<std::string> texts = awkwardTexts();
    const std::vector<std::string> names = {"c", "u", "i", "r", "n"};
    struct Case {
        TableFormat format;
        TableStyle style;
        std::string header;
    } cases[] = {
        {TableFormat::csv, {}, "c,u,i,r,n\r\n"},
        {TableFormat::csv, {true, false, false, true}, "\"c\",\"u\",\"i\",\"r\",\"n\"\r\n"},
        {TableFormat::csv, {false, true, true, false}, "\xEF\xBB\xBF"},
        {TableFormat::tsv, {}, "c\tu\ti\tr\tn\n"},
        {TableFormat::jsonl, {}, ""},
    };
    for (const Case& c : cases) {
        std::ostringstream all;
        TableWriter whole(all, c.format, c.style);
        whole.columns(names);
        std::string expectedAll = c.header;
        for (const std::string& text : texts) {
            const std::string utf8 = cp437ToUtf8(text);
            const CellView row[] = {CellView::ofCp437(text), CellView::ofText(utf8),
                                    CellView::ofInteger(-12), CellView::ofReal(0.05), CellView{}};
            std::ostringstream one;
            TableWriter alone(one, c.format, c.style);
            alone.columns(names);
            alone.row(row);
            alone.finish();
            const std::string expected = expectedRow(c.format, c.style, utf8);
            EXPECT_EQ(one.str(), c.header + expected)
                << "format " << int(c.format) << ", text '" << text << "'";
            whole.row(row);
            expectedAll += expected;
        }
        whole.finish();
        // Thousands of rows, some of them long: the room grows and is written
        // out in blocks, and no byte is lost or repeated.
        EXPECT_TRUE(all.str() == expectedAll) << "format " << int(c.format);
    }
}

// A data file's text in the aligned text and in JSON: its UTF-8, a control
// character shown as cat -v shows it, numbers to the right, nothing blank.
TEST(QdlTable, Cp437ViewsInTheAlignedTextAndJson) {
    const std::vector<std::string> names = {"t", "i", "r", "n"};
    const CellView rows[][4] = {
        {CellView::ofCp437("CAF\x82"), CellView::ofInteger(7), CellView::ofReal(0.5), {}},
        {CellView::ofCp437("\x1B[2J"), CellView::ofInteger(-120), CellView::ofReal(12.25), {}},
    };
    std::ostringstream text, json;
    TableWriter textWriter(text, TableFormat::text), jsonWriter(json, TableFormat::json);
    textWriter.columns(names);
    jsonWriter.columns(names);
    for (const auto& row : rows) {
        textWriter.row(row);
        jsonWriter.row(row);
    }
    textWriter.finish();
    jsonWriter.finish();
    EXPECT_EQ(text.str(),
              "t      i     r      n\n"
              "-----  ----  -----  -\n"
              "CAF\xC3\xA9      7    0.5\n"
              "^[[2J  -120  12.25\n");
    EXPECT_EQ(json.str(),
              "[\n  {\"t\": \"CAF\xC3\xA9\", \"i\": 7, \"r\": 0.5, \"n\": null},\n"
              "  {\"t\": \"\\u001b[2J\", \"i\": -120, \"r\": 12.25, \"n\": null}\n]\n");
}

}  // namespace
}  // namespace quendal::qdl
