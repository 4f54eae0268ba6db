/*
 * Checks the mapping between one-byte screen codes and Unicode characters in both directions, and
 * the test for line and block codes. A table pins chosen codes to their glyphs, then a loop sends
 * the codes 1 to 255 there and back.
 */
#include "ui/console/cp437.h"

#include <gtest/gtest.h>

namespace quendal {
namespace {

TEST(Cp437, GlyphsOfTheCodesTheScreensDraw) {
    const struct {
        int code;
        char32_t glyph;
    } cases[] = {
        {0, U' '},        {1, U'☺'},   {7, U'•'},   {13, U'♪'},  {32, U' '},  {65, U'A'},
        {126, U'~'},      {127, U'⌂'}, {128, U'Ç'}, {130, U'é'}, {142, U'Ä'}, {154, U'Ü'},
        {164, U'ñ'},      {176, U'░'}, {179, U'│'}, {185, U'╣'}, {186, U'║'}, {187, U'╗'},
        {188, U'╝'},      {191, U'┐'}, {192, U'└'}, {196, U'─'}, {200, U'╚'}, {201, U'╔'},
        {202, U'╩'},      {203, U'╦'}, {204, U'╠'}, {205, U'═'}, {217, U'┘'}, {218, U'┌'},
        {219, U'█'},      {224, U'α'}, {225, U'ß'}, {227, U'π'}, {248, U'°'}, {254, U'■'},
        {255, U'\u00A0'},
    };
    for (auto c : cases) EXPECT_EQ(cp437ToUnicode(std::uint8_t(c.code)), c.glyph) << c.code;
}

TEST(Cp437, EveryCodeButZeroRoundTrips) {
    // Zero stays out because it shows as a blank, just as 32 does: the way back from a blank has
    // to give 32, so 0 cannot return to itself.
    for (int code = 1; code < 256; ++code) {
        const auto back = unicodeToCp437(cp437ToUnicode(std::uint8_t(code)));
        ASSERT_TRUE(back.has_value()) << code;
        EXPECT_EQ(*back, code);
    }
}

TEST(Cp437, CharactersWithoutACode) {
    EXPECT_EQ(unicodeToCp437(U'é'), 130);
    // Code 225 shows as ß, so β is a second character accepted for the same code.
    EXPECT_EQ(unicodeToCp437(U'β'), 225);
    EXPECT_EQ(unicodeToCp437(U'\t'), 9);
    EXPECT_FALSE(unicodeToCp437(U'€').has_value());
    EXPECT_FALSE(unicodeToCp437(U'ő').has_value());
    EXPECT_FALSE(unicodeToCp437(U'漢').has_value());
}

TEST(Cp437, LineAndBlockCharacters) {
    EXPECT_TRUE(cp437IsLineOrBlock(201));
    EXPECT_TRUE(cp437IsLineOrBlock(219));
    EXPECT_TRUE(cp437IsLineOrBlock(179));
    EXPECT_FALSE(cp437IsLineOrBlock(130));
    EXPECT_FALSE(cp437IsLineOrBlock('A'));
}

}  // namespace
}  // namespace quendal
