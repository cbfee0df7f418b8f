// The text screen drawn as text mode: each character the 8x8 font's glyph with its rows doubled
// in its cell, light grey on black, the cursor an underline that blinks, and nothing drawn
// outside the 80x25 cells.
#include "display/text_mode_picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/graphics/font8x8.h"
#include "platform/graphics/graphics.h"

namespace tarvel {
namespace {

std::uint8_t At(const std::vector<std::uint8_t>& pixels, int x, int y) {
  return pixels[static_cast<std::size_t>(y) * kScreenWidth + static_cast<std::size_t>(x)];
}

TEST(TextModePicture, EachCharacterIsItsGlyphWithRowsDoubledInItsCell) {
  // The escape text, where the show writes it: column 3 of row 2.
  const TextModeScreen screen{{"", "  ESC ?  You are morons !!!"}, 1, 3};
  std::vector<std::uint8_t> pixels(kScreenPixels, 99);
  DrawTextMode(screen, false, pixels);
  EXPECT_TRUE(std::all_of(pixels.begin(), pixels.end(),
                          [](std::uint8_t p) { return p == kTextInk || p == kTextPaper; }));
  const std::string& text = screen.rows[1];
  for (std::size_t c = 0; c < text.size(); ++c) {
    const std::uint8_t* glyph = Font8x8Glyph(static_cast<std::uint8_t>(text[c]));
    for (int gy = 0; gy < 8; ++gy) {
      for (int gx = 0; gx < 8; ++gx) {
        const std::uint8_t want = (glyph[gy] & (0x80 >> gx)) != 0 ? kTextInk : kTextPaper;
        const int x = static_cast<int>(c) * 8 + gx;
        const int y = TextRowTop(1) + kGlyphOffset + 2 * gy;
        ASSERT_EQ(At(pixels, x, y), want) << "'" << text[c] << "' " << gx << "," << gy;
        ASSERT_EQ(At(pixels, x, y + 1), want) << "'" << text[c] << "' " << gx << "," << gy;
      }
    }
  }
  // Row 1 is empty, and so is everything below row 2.
  const auto ink_rows = [&](int from, int to) {
    int n = 0;
    for (int y = from; y < to; ++y)
      for (int x = 0; x < kScreenWidth; ++x) n += At(pixels, x, y) == kTextInk;
    return n;
  };
  EXPECT_EQ(ink_rows(0, TextRowTop(1)), 0);
  EXPECT_EQ(ink_rows(TextRowTop(2), kScreenHeight), 0);
}

TEST(TextModePicture, TheCursorIsAnUnderlineInItsCellWhenOn) {
  const TextModeScreen screen{{"Bye, bye !"}, 1, 2};
  std::vector<std::uint8_t> on(kScreenPixels), off(kScreenPixels);
  DrawTextMode(screen, true, on);
  DrawTextMode(screen, false, off);
  std::vector<std::pair<int, int>> differ;
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x)
      if (At(on, x, y) != At(off, x, y)) differ.emplace_back(x, y);
  // Two rows of the cell's eight columns, below where the glyph's baseline falls.
  ASSERT_EQ(differ.size(), 16u);
  for (const auto& [x, y] : differ) {
    EXPECT_LT(x, 8);
    EXPECT_GE(y, TextRowTop(1) + kGlyphOffset + 13);
    EXPECT_LE(y, TextRowTop(1) + kGlyphOffset + 14);
    EXPECT_EQ(At(on, x, y), kTextInk);
  }
}

TEST(TextModePicture, NothingIsDrawnOutsideTheCells) {
  // More rows and columns than the screen has, and a cursor off the screen: cut, not wrapped.
  const TextModeScreen screen{std::vector<std::string>(30, std::string(100, '#')), 81, 26};
  std::vector<std::uint8_t> pixels(kScreenPixels);
  DrawTextMode(screen, true, pixels);
  // The last row's glyphs fit above the picture's end; '#' fills its glyph's columns 1 to 5.
  EXPECT_LT(TextRowTop(kTextRows - 1) + kGlyphOffset + 16, kScreenHeight + 1);
  EXPECT_EQ(At(pixels, 79 * 8 + 1, TextRowTop(24) + kGlyphOffset + 2 * 2), kTextInk);
  EXPECT_EQ(At(pixels, 79 * 8 + 7, TextRowTop(24) + kGlyphOffset + 2 * 2), kTextPaper);
}

}  // namespace
}  // namespace tarvel
