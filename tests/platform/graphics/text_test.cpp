// Tests of the text services: the stroked font 9 against the show's layout, its blob and
// registration, and the clipping and scaling of the 8x8 font 0.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/graphics/blob.h"
#include "platform/graphics/font8x8.h"
#include "platform/graphics/graphics.h"
#include "platform/graphics/graphics_internal.h"
#include "tests/support/scene_fixture.h"

namespace tarvel {
namespace {

using testing::Box;
using testing::BoxOf;
using testing::CopyFrame;
using testing::WriteDebugPng;

class TextTest : public testing::SceneTest {
 protected:
  // Ink box of one text drawn alone on a cleared screen.
  static Box InkOf(int font, int size, int x, int y, const std::string& text) {
    ClearDevice();
    SetTextStyle(font, HorizDir, size);
    SetColor(15);
    OutTextXY(x, y, text);
    return BoxOf(15);
  }
};

// --- Font 9 ----------------------------------------------------------------------------------

struct Placement {
  const char* text;
  int size, x, y;
  int right_limit;  // every pixel, and the advance, must end left of this x
};

TEST_F(TextTest, StrokedTextsFitTheShowsLayout) {
  const Placement cases[] = {
      {"DAY:", 4, 450, 210, 580},      {"DAY:", 4, 453, 212, 583},  {"OrKaNu", 8, 110, 80, 640},
      {"presents:", 5, 175, 250, 640}, {"Tarvel", 8, 128, 49, 640}, {"kesmorinda", 8, 18, 209, 640},
      {"kesmorinda", 8, 14, 211, 640}, {"CodE:", 6, 135, 67, 640},  {"MusiC:", 6, 136, 68, 640},
      {"0", 5, 580, 206, 635},         {"1", 5, 580, 206, 635},     {"2", 5, 580, 206, 635},
      {"3", 5, 580, 206, 635},         {"4", 5, 580, 206, 635},     {"5", 5, 580, 206, 635},
      {"6", 5, 580, 206, 635},         {"7", 5, 580, 206, 635},     {"X", 5, 580, 206, 635},
  };
  for (const Placement& c : cases) {
    SCOPED_TRACE(c.text);
    const Box ink = InkOf(EuroFont, c.size, c.x, c.y, c.text);
    ASSERT_FALSE(ink.empty());
    EXPECT_LT(ink.x2, c.right_limit);
    EXPECT_LE(c.x + TextWidth(c.text), c.right_limit);
    EXPECT_GE(ink.x1, c.x);
    EXPECT_GE(ink.y1, c.y);
  }
}

TEST_F(TextTest, GreetingsFitTheBandAtSizeOne) {
  // Every greeting is gone after its last erase bar only if it is narrower than 297 pixels, and
  // the band holds rows 340..380.
  const char* texts[] = {"GREETINGS:", "You...", "Quantum Lemonade Cr", "Mammoth Wizards Now",
                         "Jumping Quokkas gyp"};
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    const Box ink = InkOf(EuroFont, 1, 10, 340, text);
    EXPECT_LT(TextWidth(text), 297);
    EXPECT_LT(ink.x2 - 10, 297);
    EXPECT_GE(ink.y1, 340);
    EXPECT_LE(ink.y2, 380);
  }
}

TEST_F(TextTest, CapitalsAndDescendersHaveTheirHeightsAtEachSize) {
  struct Case {
    int size, cap, descender;
  };
  // Cap height 45 and descender 10 at scale 1, scaled 3/5, 1, 4/3, 5/3 and 5/2, rounded down.
  for (const Case c :
       {Case{1, 27, 6}, Case{4, 45, 10}, Case{5, 60, 13}, Case{6, 75, 16}, Case{8, 112, 25}}) {
    SCOPED_TRACE(c.size);
    const Box cap = InkOf(EuroFont, c.size, 100, 100, "H");
    EXPECT_EQ(cap.y1, 100);
    EXPECT_EQ(cap.y2, 100 + c.cap);
    const Box low = InkOf(EuroFont, c.size, 100, 100, "p");
    EXPECT_EQ(low.y2, 100 + c.cap + c.descender);
  }
  // Size 0 draws like size 1.
  SetTextStyle(EuroFont, HorizDir, 0);
  const int w0 = TextWidth("Hello");
  SetTextStyle(EuroFont, HorizDir, 1);
  EXPECT_EQ(w0, TextWidth("Hello"));
}

TEST_F(TextTest, RedrawingInAnotherColourCoversTheText) {
  // The glides erase each frame by drawing the same texts again in the card colour, also while
  // the text is partly beyond the top-left corner.
  SetTextStyle(EuroFont, HorizDir, 6);
  for (int frame : {1, 2, 77, 255}) {
    SCOPED_TRACE(frame);
    ClearDevice();
    const int x = frame - 121, y = frame / 2 - 61;
    SetColor(4);
    OutTextXY(x, y, "CodE");
    OutTextXY(x + 1, y + 1, "CodE:");
    SetColor(8);
    OutTextXY(x, y, "CodE");
    OutTextXY(x + 1, y + 1, "CodE:");
    EXPECT_TRUE(BoxOf(4).empty());
  }
}

TEST_F(TextTest, StrokedTextClipsLikeLinesAndIgnoresLineStyle) {
  SetTextStyle(EuroFont, HorizDir, 8);
  SetColor(15);
  ClearDevice();
  OutTextXY(300, 100, "Tarvel");
  const testing::Frame whole = CopyFrame();

  // Moved 340 px left, the on-screen part is the same picture shifted.
  ClearDevice();
  OutTextXY(-40, 100, "Tarvel");
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth - 340; ++x) {
      ASSERT_EQ(GetPixel(x, y), whole[static_cast<std::size_t>(y) * kScreenWidth + x + 340])
          << x << "," << y;
    }
  }

  ClearDevice();
  SetLineStyle(DashedLn, 0, ThickWidth);
  OutTextXY(300, 100, "Tarvel");
  SetLineStyle(SolidLn, 0, NormWidth);
  EXPECT_EQ(CopyFrame(), whole);
}

// --- Registration ----------------------------------------------------------------------------

TEST_F(TextTest, RegisteringTheEmbeddedFontSucceeds) {
  const int handle = RegisterGraphFont(EuroFontBlob());
  EXPECT_GE(handle, 0);
  EXPECT_TRUE(detail::State().font_registered);
  EXPECT_EQ(GraphResult(), grOk);
}

TEST_F(TextTest, CorruptFontBlobsAreRefused) {
  const auto good = EuroFontBlob();
  const auto payload = *OpenBlob(good, "FONT");
  std::vector<std::vector<std::uint8_t>> bad;
  bad.emplace_back();                              // empty
  bad.emplace_back(good.begin(), good.end() - 1);  // truncated
  bad.emplace_back(good.begin(), good.end());      // payload byte flipped
  bad.back()[kBlobHeaderSize + 40] ^= 0x10;
  bad.push_back(MakeBlob("DRVR", payload));                            // wrong kind
  bad.push_back(MakeBlob("FONT", payload.first(payload.size() - 4)));  // whole blob, short table
  std::vector<std::uint8_t> wrong_codes(payload.begin(), payload.end());
  wrong_codes[0] = 33;
  bad.push_back(MakeBlob("FONT", wrong_codes));  // whole blob, table of other codes
  for (std::size_t i = 0; i < bad.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(RegisterGraphFont(bad[i]), grInvalidFont);
    EXPECT_EQ(GraphResult(), grInvalidFont);
  }
}

TEST_F(TextTest, TextUsesTheRegisteredFont) {
  // The payload holds a 4-byte head, then advance and point count of each glyph from code 32.
  const auto payload = *OpenBlob(EuroFontBlob(), "FONT");
  std::vector<std::uint8_t> changed(payload.begin(), payload.end());
  const std::size_t a = 4 + 4 * ('A' - 32);
  changed[a] = 0;
  changed[a + 1] = 0;
  SetTextStyle(EuroFont, HorizDir, 4);
  const int before = TextWidth("AB");
  ASSERT_GE(RegisterGraphFont(MakeBlob("FONT", changed)), 0);
  EXPECT_EQ(TextWidth("AB"), TextWidth("B"));
  EXPECT_LT(TextWidth("AB"), before);
}

TEST_F(TextTest, StrokedTextPutsDownThePixelsOfItsStrokesWalkedOneByOne) {
  // A text drawn again is put down from the pixels kept from its first drawing, shifted; each
  // case draws it twice and a text comes back at other places, on and off every edge.
  const struct {
    const char* text;
    int size, x, y;
  } cases[] = {
      {"Greetings to the pool", 1, 200, 340},  // wholly on the screen
      {"Greetings to the pool", 1, 600, 340},  // past the right edge
      {"Greetings to the pool", 1, -90, 340},  // past the left edge
      {"Greetings to the pool", 1, 200, 476},  // past the bottom
      {"Dive!", 8, 300, -40},                  // past the top
      {"Dive!", 8, -5000, 100},                // nowhere on the screen
      {"Dive!", 6, 100, 200},                  // another size of the same text
      {"Wrap", 4, 32700, 100},                 // strokes past the 16-bit range wrap around
      {"Wrap", 4, -32760, 100},
      {"Wrap", 5, 200, 32740},
  };
  auto drawn = [](auto draw) {
    ClearDevice();
    draw();
    return CopyFrame();
  };
  auto check = [&](const char* text, int size, int x, int y) {
    SetTextStyle(EuroFont, HorizDir, size);
    SetColor(15);
    for (int pass = 0; pass < 2; ++pass) {
      const auto kept = drawn([&] { OutTextXY(x, y, text); });
      const auto walked = drawn([&] { detail::DrawStrokeTextOneByOne(x, y, text); });
      EXPECT_TRUE(kept == walked) << text << " size " << size << " at " << x << "," << y;
    }
  };
  for (const auto& c : cases) check(c.text, c.size, c.x, c.y);
  // Pixel by pixel across the right and the bottom edge.
  const Box ink = InkOf(EuroFont, 5, 0, 0, "Wy");
  for (int d = -3; d <= 3; ++d) {
    check("Wy", 5, kScreenWidth - 1 - ink.x2 + d, 200);
    check("Wy", 5, 200, kScreenHeight - 1 - ink.y2 + d);
  }
  // A font registered afterwards draws its own pixels, not those kept from the one before: here
  // "A" has no advance, so "AB" draws the two on top of each other.
  SetTextStyle(EuroFont, HorizDir, 4);
  const auto before = drawn([] { OutTextXY(200, 200, "AB"); });
  const auto payload = *OpenBlob(EuroFontBlob(), "FONT");
  std::vector<std::uint8_t> changed(payload.begin(), payload.end());
  const std::size_t a = 4 + 4 * ('A' - 32);
  changed[a] = 0;
  changed[a + 1] = 0;
  ASSERT_GE(RegisterGraphFont(MakeBlob("FONT", changed)), 0);
  SetTextStyle(EuroFont, HorizDir, 4);
  const auto after = drawn([] { OutTextXY(200, 200, "AB"); });
  EXPECT_FALSE(after == before);
  EXPECT_TRUE(after == drawn([] { detail::DrawStrokeTextOneByOne(200, 200, "AB"); }));
}

// --- Font 0 ----------------------------------------------------------------------------------

// Whether the pixels of an n-scaled cell at (x, y) are exactly the glyph's set bits in `ink`,
// and `paper` elsewhere.
::testing::AssertionResult CellShows(int x, int y, int n, std::uint8_t code, int ink, int paper) {
  const std::uint8_t* rows = Font8x8Glyph(code);
  for (int py = 0; py < 8 * n; ++py) {
    for (int px = 0; px < 8 * n; ++px) {
      const bool set = (rows[py / n] & (0x80 >> (px / n))) != 0;
      const int want = set ? ink : paper;
      if (GetPixel(x + px, y + py) != want)
        return ::testing::AssertionFailure() << "pixel " << px << "," << py << " of cell at " << x
                                             << "," << y << " is " << GetPixel(x + px, y + py);
    }
  }
  return ::testing::AssertionSuccess();
}

TEST_F(TextTest, BitmapGlyphsPaintOnlyTheirSetBits) {
  detail::State().pixels.fill(2);  // a scene under the text
  SetTextStyle(DefaultFont, HorizDir, 1);
  SetColor(15);
  OutTextXY(100, 50, "Ab\xA2");
  EXPECT_TRUE(CellShows(100, 50, 1, 'A', 15, 2));
  EXPECT_TRUE(CellShows(108, 50, 1, 'b', 15, 2));
  EXPECT_TRUE(CellShows(116, 50, 1, 0xA2, 15, 2));
  EXPECT_TRUE(CellShows(124, 50, 1, ' ', 15, 2));  // nothing beyond the text
  EXPECT_EQ(TextWidth("Ab\xA2"), 24);

  SetTextStyle(DefaultFont, HorizDir, 3);
  OutTextXY(200, 100, "Ok");
  EXPECT_TRUE(CellShows(200, 100, 3, 'O', 15, 2));
  EXPECT_TRUE(CellShows(224, 100, 3, 'k', 15, 2));
  EXPECT_EQ(TextWidth("Ok"), 48);
}

TEST_F(TextTest, BitmapSizeZeroDrawsLikeSizeOne) {
  SetColor(15);
  SetTextStyle(DefaultFont, HorizDir, 1);
  OutTextXY(450, 20, "Informacje dla lamer\xA2w");
  const int width1 = TextWidth("Informacje");
  const testing::Frame size1 = CopyFrame();
  ClearDevice();
  SetTextStyle(DefaultFont, HorizDir, 0);
  OutTextXY(450, 20, "Informacje dla lamer\xA2w");
  EXPECT_EQ(CopyFrame(), size1);
  EXPECT_EQ(TextWidth("Informacje"), width1);
  EXPECT_EQ(width1, 80);
}

TEST_F(TextTest, BitmapCharactersNotWhollyOnScreenAreLeftOut) {
  SetTextStyle(DefaultFont, HorizDir, 1);
  SetColor(15);
  struct Case {
    int x, y;
    bool drawn;
  };
  const Case cases[] = {{-1, 10, false}, {0, 10, true},    {632, 10, true}, {633, 10, false},
                        {10, -1, false}, {10, 0, true},    {10, 472, true}, {10, 473, false},
                        {-8, -8, false}, {639, 479, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.x << "," << c.y);
    ClearDevice();
    OutTextXY(c.x, c.y, "M");
    EXPECT_EQ(BoxOf(15).empty(), !c.drawn);
  }

  // Cut at the left edge: the first character is dropped whole, the next one drawn whole.
  ClearDevice();
  OutTextXY(-4, 30, "MW");
  EXPECT_TRUE(CellShows(4, 30, 1, 'W', 15, 0));
  for (int y = 30; y < 38; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(GetPixel(x, y), 0) << x << "," << y;
  EXPECT_TRUE(CellShows(-4 + 16, 30, 1, ' ', 15, 0));
}

// --- A look at the lettering -----------------------------------------------------------------

TEST_F(TextTest, ShowTextsSnapshot) {
  // The title cards' and the day label's texts in their places, on a grey card.
  SetBkColor(8);
  SetTextStyle(EuroFont, HorizDir, 8);
  SetColor(15);
  OutTextXY(110, 80, "OrKaNu");
  SetTextStyle(EuroFont, HorizDir, 5);
  SetColor(14);
  OutTextXY(175, 250, "presents:");
  SetTextStyle(EuroFont, HorizDir, 1);
  SetColor(15);
  OutTextXY(10, 340, "GREETINGS: Quantum Lemonade Cr  You... gyp!?");
  OutTextXY(11, 400, "abcdefghijklmnopqrstuvwxyz 0123456789");
  OutTextXY(11, 440, "ABCDEFGHIJKLMNOPQRSTUVWXYZ .,:;()-+=*/'\"#$%&");
  SetTextStyle(DefaultFont, HorizDir, 1);
  OutTextXY(450, 20, "Informacje dla lamer\xA2w");
  WriteDebugPng("text_card1");

  ClearDevice();
  SetTextStyle(EuroFont, HorizDir, 8);
  const struct {
    int colour, tx, ty, kx, ky;
  } layers[] = {{3, 128, 49, 18, 209}, {14, 125, 50, 15, 210}, {9, 124, 51, 14, 211}};
  for (const auto& l : layers) {
    SetColor(l.colour);
    OutTextXY(l.tx, l.ty, "Tarvel");
    OutTextXY(l.kx, l.ky, "kesmorinda");
  }
  SetTextStyle(EuroFont, HorizDir, 6);
  SetColor(12);
  OutTextXY(134, 400 - 66, "CodE");
  OutTextXY(135, 400 - 65, "CodE:");
  SetColor(9);
  OutTextXY(335, 400 - 65, "MusiC");
  OutTextXY(336, 400 - 64, "MusiC:");
  WriteDebugPng("text_card2");

  ClearDevice();
  SetBkColor(9);
  SetTextStyle(EuroFont, HorizDir, 4);
  SetColor(0);
  OutTextXY(453, 212, "DAY:");
  SetColor(4);
  OutTextXY(450, 210, "DAY:");
  SetTextStyle(EuroFont, HorizDir, 5);
  OutTextXY(580, 206, "X");
  for (int d = 0; d < 8; ++d)
    OutTextXY(40 + 50 * d, 300, std::string(1, static_cast<char>('0' + d)));
  WriteDebugPng("text_day");
  EXPECT_FALSE(BoxOf(4).empty());
}

}  // namespace
}  // namespace tarvel
