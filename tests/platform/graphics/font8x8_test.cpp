// Tests of the 8x8 code page 437 font: coverage, spacing, baseline and the accented letters.
#include "platform/graphics/font8x8.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace tarvel {
namespace {

using Rows = std::array<std::uint8_t, 8>;

Rows GlyphRows(int code) {
  const std::uint8_t* g = Font8x8Glyph(static_cast<std::uint8_t>(code));
  Rows rows{};
  for (std::size_t i = 0; i < rows.size(); ++i) rows[i] = g[i];
  return rows;
}

bool Blank(const Rows& rows) {
  for (std::uint8_t r : rows)
    if (r != 0) return false;
  return true;
}

bool Drawn(int code) {
  return (code > 0x20 && code < 0x7F) || (code >= 0x80 && code <= 0xA5);
}

std::string Name(int code) {
  char name[16];
  std::snprintf(name, sizeof name, "code 0x%02X", code);
  return name;
}

TEST(Font8x8Test, DrawsPrintableAsciiAndAccentedLettersAndNothingElse) {
  for (int code = 0; code < 256; ++code) {
    if (Drawn(code))
      EXPECT_FALSE(Blank(GlyphRows(code))) << Name(code);
    else
      EXPECT_TRUE(Blank(GlyphRows(code))) << Name(code);
  }
}

TEST(Font8x8Test, DrawnGlyphsArePairwiseDistinct) {
  std::map<Rows, int> seen;
  for (int code = 0; code < 256; ++code) {
    if (!Drawn(code)) continue;
    const auto [it, fresh] = seen.emplace(GlyphRows(code), code);
    EXPECT_TRUE(fresh) << Name(code) << " looks like " << Name(it->second);
  }
}

TEST(Font8x8Test, RightmostColumnStaysBlankForSpacing) {
  for (int code = 0; code < 256; ++code)
    for (std::uint8_t row : GlyphRows(code)) EXPECT_EQ(row & 0x01, 0) << Name(code);
}

TEST(Font8x8Test, LeftmostPixelIsTheMostSignificantBit) {
  const Rows l = GlyphRows('L');
  EXPECT_EQ(l[0], 0x40);  // the stem, one column in from the left
  EXPECT_EQ(l[6], 0x7C);  // the foot runs right from the stem
}

TEST(Font8x8Test, LettersAndDigitsShareTheBaselineAndOnlyDescendersGoBelow) {
  const std::string descenders = "gjpqy";
  std::string chars = "0123456789";
  for (char c = 'A'; c <= 'Z'; ++c) chars += c;
  for (char c = 'a'; c <= 'z'; ++c) chars += c;
  for (char c : chars) {
    const Rows rows = GlyphRows(static_cast<unsigned char>(c));
    EXPECT_NE(rows[6], 0) << "'" << c << "' does not reach the baseline";
    EXPECT_EQ(rows[7] != 0, descenders.find(c) != std::string::npos) << "'" << c << "'";
  }
}

// An accented letter is the plain letter with a mark added: rows first..last are the plain
// letter's, and the mark makes the rows outside differ.
struct Accented {
  int code;
  char plain;
  int first;
  int last;
};

TEST(Font8x8Test, AccentedLettersAreThePlainLetterWithAMark) {
  const std::vector<Accented> cases = {
      {0xA2, 'o', 2, 7},  // the "ó" of "lamerów"
      {0x81, 'u', 2, 7}, {0x82, 'e', 2, 7}, {0x83, 'a', 2, 7}, {0x84, 'a', 2, 7}, {0x85, 'a', 2, 7},
      {0x86, 'a', 2, 7}, {0x87, 'c', 0, 6}, {0x88, 'e', 2, 7}, {0x89, 'e', 2, 7}, {0x8A, 'e', 2, 7},
      {0x93, 'o', 2, 7}, {0x94, 'o', 2, 7}, {0x95, 'o', 2, 7}, {0x96, 'u', 2, 7}, {0x97, 'u', 2, 7},
      {0x98, 'y', 2, 7}, {0xA0, 'a', 2, 7}, {0xA3, 'u', 2, 7}, {0xA4, 'n', 2, 7}, {0x80, 'C', 0, 6},
  };
  for (const Accented& a : cases) {
    const Rows accented = GlyphRows(a.code);
    const Rows plain = GlyphRows(static_cast<unsigned char>(a.plain));
    bool mark = false;
    for (int r = 0; r < 8; ++r) {
      const auto i = static_cast<std::size_t>(r);
      if (r >= a.first && r <= a.last)
        EXPECT_EQ(accented[i], plain[i]) << Name(a.code) << " row " << r;
      else
        mark = mark || accented[i] != plain[i];
    }
    EXPECT_TRUE(mark) << Name(a.code) << " has no mark";
  }
  // The acute of "ó" stands right of the centre, the grave of "ò" left of it.
  EXPECT_GT(GlyphRows(0xA2)[0], 0);
  EXPECT_LT(GlyphRows(0xA2)[0], 0x10);
  EXPECT_GT(GlyphRows(0x95)[0], 0x10);
}

}  // namespace
}  // namespace tarvel
