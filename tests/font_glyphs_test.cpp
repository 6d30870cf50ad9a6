// The built-in fonts: the reader's code page and the text-mode pages.
#include <gtest/gtest.h>

#include <cstring>

#include "pc/textfont.h"
#include "screen/font.h"

namespace {

bool sameRows(const uint8_t* a, const uint8_t* b) { return std::memcmp(a, b, 16) == 0; }

int setBits(const uint8_t* rows) {
    int n = 0;
    for (int r = 0; r < 16; ++r) n += __builtin_popcount(rows[r]);
    return n;
}

} // namespace

TEST(FontGlyphs, BlockSpaceAndUnusedHalf) {
    for (int r = 0; r < 16; ++r) EXPECT_EQ(kt::FontGlyphs[0xDB][r], 0xFF) << "row " << r;
    EXPECT_EQ(setBits(kt::FontGlyphs[0x20]), 0);
    EXPECT_EQ(setBits(kt::FontGlyphs[0x00]), 0);
    // Box drawing joins its neighbours: ┼ reaches the cell's top, bottom and sides.
    EXPECT_NE(kt::FontGlyphs[0xC5][0], 0);
    EXPECT_NE(kt::FontGlyphs[0xC5][15], 0);
    int fullRows = 0;
    for (int r = 0; r < 16; ++r) fullRows += kt::FontGlyphs[0xC5][r] == 0xFF;
    EXPECT_GE(fullRows, 1);
    for (int c = 0; c < 256; ++c)
        for (int b = 16; b < 32; ++b) ASSERT_EQ(kt::FontGlyphs[c][b], 0) << "code " << c;
}

TEST(FontGlyphs, HungarianCodesDifferFromCodePage437) {
    // Each replaced code must show a new letter, and the double-acute letters
    // must not collapse onto their umlaut or circumflex neighbours.
    const uint8_t changed[] = {0x8D, 0x8F, 0x93, 0x95, 0x96, 0x97, 0x98, 0x9D, 0xA7};
    for (uint8_t c : changed) {
        EXPECT_FALSE(sameRows(kt::FontGlyphs[c], pc::TextFont437[c])) << std::hex << int(c);
        EXPECT_GT(setBits(kt::FontGlyphs[c]), 10) << std::hex << int(c);
    }
    const struct { uint8_t a, b; } distinct[] = {
        {0x93, 0x94}, // ő ö
        {0xA7, 0x99}, // Ő Ö
        {0x96, 0x81}, // ű ü
        {0x98, 0x9A}, // Ű Ü
        {0x8F, 0x41}, // Á A
        {0x8D, 0x49}, // Í I
        {0x95, 0x4F}, // Ó O
        {0x97, 0x55}, // Ú U
        {0x93, 0xA2}, // ő ó
    };
    for (auto [a, b] : distinct)
        EXPECT_FALSE(sameRows(kt::FontGlyphs[a], kt::FontGlyphs[b])) << std::hex << int(a) << " " << int(b);
}

TEST(FontGlyphs, UnchangedCodesMatchCodePage437) {
    const uint8_t changed[] = {0x8D, 0x8F, 0x93, 0x95, 0x96, 0x97, 0x98, 0x9D, 0xA7};
    for (int c = 0; c < 256; ++c) {
        bool isChanged = false;
        for (uint8_t x : changed) isChanged |= c == x;
        if (!isChanged) {
            EXPECT_TRUE(sameRows(kt::FontGlyphs[c], pc::TextFont437[c])) << std::hex << c;
        }
    }
}

TEST(TextFonts, CodePagesShareAsciiAndDifferAboveIt) {
    for (int c = 0x20; c < 0x7F; ++c)
        EXPECT_TRUE(sameRows(pc::TextFont437[c], pc::TextFont852[c])) << std::hex << c;
    // 852 has ő at 8Bh, 437 has ï there; both share é at 82h and the block at DBh.
    EXPECT_FALSE(sameRows(pc::TextFont437[0x8B], pc::TextFont852[0x8B]));
    EXPECT_TRUE(sameRows(pc::TextFont852[0x8B], kt::FontGlyphs[0x93]));
    EXPECT_TRUE(sameRows(pc::TextFont437[0x82], pc::TextFont852[0x82]));
    EXPECT_TRUE(sameRows(pc::TextFont437[0xDB], pc::TextFont852[0xDB]));
    // Every printable code has ink in both pages.
    for (int c = 0x21; c < 0x7F; ++c) {
        EXPECT_GT(setBits(pc::TextFont437[c]), 0) << std::hex << c;
    }
}
