#include "store/item_syntax.h"

#include <gtest/gtest.h>

#include <random>
#include <variant>
#include <vector>

namespace quendal {
namespace {

TEST(ItemWriter, SeparatesItemsAndEndsLines) {
    ItemWriter w;
    w.text("A, B ");
    w.number(12.5);
    w.text("");
    w.number(0);
    w.endLine();
    w.text("  X");
    w.endLine();
    EXPECT_EQ(w.bytes(), "\"A, B \",12.5,\"\",0\r\n\"  X\"\r\n");
}

TEST(ItemWriter, DoublesQuotesInsideATextAndReadsThemBack) {
    for (std::string_view value : {"A\"B", "\"", "\"\"", "\"EDGE\"", "", "X\"\","}) {
        ItemWriter w;
        w.text(value);
        w.text("NEXT");
        w.endLine();
        ItemReader r(w.bytes());
        EXPECT_EQ(r.text(), std::string(value)) << w.bytes();
        EXPECT_EQ(r.text(), "NEXT") << w.bytes();
        EXPECT_EQ(r.text(), std::nullopt);
    }
    ItemWriter w;
    w.text("A\"B");
    EXPECT_EQ(w.bytes(), "\"A\"\"B\"");
}

// One expected read: a text, a number, or the end of the input before an item.
struct Text {
    std::optional<std::string> value;
};
struct Number {
    std::optional<double> value;
};
using Read = std::variant<Text, Number>;
const Text textEnd{std::nullopt};
const Number numberEnd{std::nullopt};

struct ReadCase {
    const char* what;
    std::string input;
    std::vector<Read> reads;
};

TEST(ItemReader, FollowsTheReadingRules) {
    using namespace std::string_literals;
    const ReadCase cases[] = {
        {"blanks before items", "  \"AB\" ,  \"C\"\r\n", {Text{"AB"}, Text{"C"}, textEnd}},
        {"blanks and tabs after a closing quote", "\"A\" \t ,\"B\"", {Text{"A"}, Text{"B"}}},
        {"unquoted text keeps inner and trailing blanks",
         "  AB C  ,D\r\nE",
         {Text{"AB C  "}, Text{"D"}, Text{"E"}, textEnd}},
        {"lone CR, lone LF, extra LFs",
         "\"A\"\r\"B\"\n\"C\"\r\n\n\n\"D\"",
         {Text{"A"}, Text{"B"}, Text{"C"}, Text{"D"}, textEnd}},
        {"a character after the quote starts the next item",
         "\"A\"X,\"Y\"",
         {Text{"A"}, Text{"X"}, Text{"Y"}}},
        {"empty quoted text before a comma", "\"\",\"X\"", {Text{""}, Text{"X"}}},
        {"empty quoted text at a line end", "\"\"\r\n5", {Text{""}, Number{5}, numberEnd}},
        {"doubled quotes", "\"A\"\"B\",\"\"\"\"", {Text{"A\"B"}, Text{"\""}}},
        {"unclosed quote runs to the end", "\"ABC", {Text{"ABC"}, textEnd}},
        {"empty line as an unquoted text", "\r\n\"A\"", {Text{""}, Text{"A"}}},
        {"numbers", "12.5, 7 ,-3\r\n.5", {Number{12.5}, Number{7}, Number{-3}, Number{.5}}},
        {"a number ended by the end of the input", "42", {Number{42}, numberEnd}},
        {"not a number, empty number", "AB,,5", {Number{0}, Number{0}, Number{5}}},
        {"a blank ends a number", " 1 2,3", {Number{1}, Number{2}, Number{3}}},
        {"exponent form", "5E-002,1E+016", {Number{0.05}, Number{1e16}}},
        {"number then text", "5,\"X\"\r\n", {Number{5}, Text{"X"}, textEnd}},
        {"only blanks", "   ", {textEnd, numberEnd}},
        {"nothing", "", {numberEnd, textEnd}},
        {"NUL is an ordinary byte", "\"A\0B\",C\0"s, {Text{"A\0B"s}, Text{"C\0"s}, textEnd}},
    };
    for (const auto& c : cases) {
        ItemReader r(c.input);
        for (std::size_t i = 0; i < c.reads.size(); ++i) {
            if (const auto* t = std::get_if<Text>(&c.reads[i]))
                EXPECT_EQ(r.text(), t->value) << c.what << ", item " << i + 1;
            else
                EXPECT_EQ(r.number(), std::get<Number>(c.reads[i]).value)
                    << c.what << ", item " << i + 1;
        }
    }
}

TEST(ItemReader, BinaryInputAlwaysReachesTheEnd) {
    std::mt19937 random(1988);
    for (int round = 0; round < 50; ++round) {
        std::string bytes(static_cast<std::size_t>(random() % 2000), '\0');
        for (char& b : bytes) b = static_cast<char>(random() % 256);
        ItemReader r(bytes);
        // Every read that finds an item moves on, so this ends well within
        // one read per byte.
        std::size_t reads = 0;
        bool more = true;
        while (more && reads <= bytes.size() + 1) {
            more = (reads % 3 == 0) ? r.number().has_value() : r.text().has_value();
            ++reads;
        }
        EXPECT_FALSE(more) << "round " << round;
    }
}

}  // namespace
}  // namespace quendal
