// Tests of the graphics services' lifecycle and state: opening through the screen hooks, the
// driver blob and results, the failure when drawing while closed, styles, background and palette.
#include <array>
#include <set>

#include "platform/graphics/blob.h"
#include "platform/graphics/graphics_internal.h"
#include "tests/platform/graphics/graphics_fixture.h"

namespace tarvel {
namespace {

using testing::GraphicsFailure;
using testing::GraphicsTest;

class CountingHooks : public ScreenHooks {
 public:
  explicit CountingHooks(bool opens) : opens_(opens) {}
  bool OpenScreen() override {
    // Counted before answering, so a refused attempt shows up as well.
    ++opened;
    return opens_;
  }
  void CloseScreen() override { ++closed; }
  int opened = 0;
  int closed = 0;

 private:
  bool opens_;
};

// Every setting is first moved off its default and a pixel is drawn, so the checks cannot pass on
// values that were simply never touched. InitGraph is called here on a screen that is already open
// and must still start over.
TEST_F(GraphicsTest, InitGraphStartsFromTheDefaultState) {
  SetColor(3);
  SetBkColor(9);
  SetFillStyle(LtBkSlashFill, 4);
  SetLineStyle(DashedLn, 0, ThickWidth);
  PutPixel(5, 5, 7);
  InitGraph(VGA, VGAHi, "");
  EXPECT_EQ(GraphResult(), grOk);
  const detail::GraphState& s = detail::State();
  // All pixels are index 0 again, so the one put at (5, 5) has gone.
  EXPECT_EQ(CountColour(0), static_cast<int>(kScreenPixels));
  EXPECT_EQ(GetColor(), 15);
  EXPECT_EQ(GetBkColor(), 0);
  EXPECT_EQ(s.fill_pattern, SolidFill);
  EXPECT_EQ(s.fill_colour, 15);
  EXPECT_EQ(s.line_style, SolidLn);
  EXPECT_EQ(s.line_pattern, 0xFFFF);
  EXPECT_EQ(s.thickness, NormWidth);
  EXPECT_EQ(s.font, DefaultFont);
  EXPECT_EQ(s.direction, HorizDir);
  EXPECT_EQ(s.text_size, 1);
}

TEST_F(GraphicsTest, InitGraphOpensThroughTheHooks) {
  // The fixture hands over an open screen; it is closed first so that the next InitGraph has to
  // ask the new hooks.
  CloseGraph();
  CountingHooks refusing(false);
  SetScreenHooks(&refusing);
  InitGraph(VGA, VGAHi, "");
  EXPECT_FALSE(GraphicsIsOpen());
  EXPECT_EQ(GraphResult(), grNotDetected);
  EXPECT_EQ(GraphResult(), grOk);  // reading it resets it

  CountingHooks screen(true);
  SetScreenHooks(&screen);
  InitGraph(VGA, VGAHi, "");
  EXPECT_TRUE(GraphicsIsOpen());
  EXPECT_EQ(screen.opened, 1);
  CloseGraph();
  // The second close must not reach the hooks, which is why `closed` is still 1 below.
  CloseGraph();  // already closed: nothing more
  EXPECT_FALSE(GraphicsIsOpen());
  EXPECT_EQ(screen.closed, 1);
  // The hooks were given by address and `screen` is a local, so they are taken out before it goes
  // out of scope.
  SetScreenHooks(nullptr);
}

TEST_F(GraphicsTest, InitGraphRejectsOtherDriversAndModes) {
  CloseGraph();
  // Each row has one wrong argument, so the expected code tells which of the two was refused.
  const struct {
    int driver, mode, result;
  } cases[] = {{1, VGAHi, grInvalidDriver},
               {0, VGAHi, grInvalidDriver},
               {VGA, 0, grInvalidMode},
               {VGA, 1, grInvalidMode}};
  for (const auto& c : cases) {
    InitGraph(c.driver, c.mode, "");
    EXPECT_FALSE(GraphicsIsOpen()) << c.driver << "," << c.mode;
    // Reading the result also resets it, so each round starts without the error of the round
    // before.
    EXPECT_EQ(GraphResult(), c.result) << c.driver << "," << c.mode;
  }
}

TEST_F(GraphicsTest, DrawingWhileClosedEndsWithTheMessage) {
  CloseGraph();
  // The lambdas capture nothing and so convert to plain function pointers; the calls that need a
  // buffer declare it inside.
  const std::vector<void (*)()> calls = {
      [] { ClearDevice(); },
      [] { SetBkColor(1); },
      [] { SetColor(1); },
      [] { SetLineStyle(SolidLn, 0, NormWidth); },
      [] { SetFillStyle(SolidFill, 1); },
      [] { SetTextStyle(DefaultFont, HorizDir, 1); },
      [] { PutPixel(1, 1, 1); },
      [] { Line(0, 0, 5, 5); },
      [] { Rectangle(0, 0, 5, 5); },
      [] { Circle(10, 10, 5); },
      [] { Bar(0, 0, 5, 5); },
      [] { FillEllipse(10, 10, 5, 3); },
      [] { FloodFill(1, 1, 15); },
      [] {
        std::uint8_t buffer[64];
        GetImage(0, 0, 3, 3, buffer);
      },
      [] {
        std::uint8_t buffer[64] = {};
        PutImage(0, 0, buffer, NormalPut);
      },
  };
  for (std::size_t i = 0; i < calls.size(); ++i) {
    try {
      calls[i]();
      // Reached only if the call did not throw. It records the failure without stopping, so the
      // remaining calls are still tried.
      ADD_FAILURE() << "call " << i << " returned";
    } catch (const GraphicsFailure& failure) {
      EXPECT_STREQ(failure.what(), "Graphics error: Graphics not initialized (use InitGraph)")
          << "call " << i;
    }
  }
  // None of the refused calls may have written a pixel before failing.
  EXPECT_EQ(CountColour(0), static_cast<int>(kScreenPixels));
}

TEST_F(GraphicsTest, TheDriverBlobRegistersAndDamageIsReported) {
  EXPECT_GE(RegisterGraphDriver(EgaVgaDriverBlob()), 0);
  EXPECT_EQ(GraphResult(), grOk);
  EXPECT_TRUE(detail::State().driver_registered);

  const std::vector<std::uint8_t> good(EgaVgaDriverBlob().begin(), EgaVgaDriverBlob().end());
  std::vector<std::uint8_t> flipped = good;
  // One bit of the last byte changes while the length stays right; the next copy is intact but one
  // byte short.
  flipped.back() ^= 0x01;
  std::vector<std::uint8_t> truncated(good.begin(), good.end() - 1);
  const std::uint8_t other_payload[] = {1, 2, 3};
  // The genuine driver payload wrapped as another kind, and then the right kind around a payload
  // that is not the driver's.
  std::vector<std::uint8_t> wrong_kind =
      MakeBlob("FONT", {good.data() + kBlobHeaderSize, good.size() - kBlobHeaderSize});
  std::vector<std::uint8_t> foreign_driver = MakeBlob("DRVR", other_payload);
  for (const std::vector<std::uint8_t>* blob :
       {&flipped, &truncated, &wrong_kind, &foreign_driver}) {
    // Clears the registration left by the successful call above, so the flag checked below can
    // only come from this blob.
    ResetGraphics();
    const int handle = RegisterGraphDriver(*blob);
    EXPECT_LT(handle, 0);
    EXPECT_FALSE(detail::State().driver_registered);
    // Kept in a variable because a second read gives grOk, as the last check of the round shows.
    const int result = GraphResult();
    EXPECT_EQ(result, handle);
    EXPECT_FALSE(GraphErrorMsg(result).empty());
    EXPECT_EQ(GraphResult(), grOk);
  }
  EXPECT_LT(RegisterGraphDriver({}), 0);
}

TEST_F(GraphicsTest, ErrorMessagesAreDistinct) {
  EXPECT_EQ(GraphErrorMsg(grNoInitGraph), "Graphics not initialized (use InitGraph)");
  std::set<std::string> texts;
  for (int r : {grOk, grNoInitGraph, grNotDetected, grInvalidDriver, grInvalidMode, grInvalidFont,
                grError, -99}) {
    // insert reports false for a text already in the set, so two codes sharing a message fail
    // here. The unlisted code -99 needs a text of its own too.
    EXPECT_TRUE(texts.insert(GraphErrorMsg(r)).second) << r;
  }
}

TEST_F(GraphicsTest, OpeningNeedsNeitherRegistrationNorTheFont) {
  ResetGraphics();
  EXPECT_FALSE(detail::State().driver_registered);
  InitGraph(VGA, VGAHi, "");
  EXPECT_TRUE(GraphicsIsOpen());
  EXPECT_EQ(GraphResult(), grOk);
}

TEST_F(GraphicsTest, InvalidStylesKeepTheOldOne) {
  SetFillStyle(LtBkSlashFill, 4);
  // The refusal covers the whole call: colour 5 must not be stored although only the pattern is
  // bad.
  SetFillStyle(3, 5);
  EXPECT_EQ(GraphResult(), grError);
  EXPECT_EQ(detail::State().fill_pattern, LtBkSlashFill);
  EXPECT_EQ(detail::State().fill_colour, 4);

  SetLineStyle(DashedLn, 0, ThickWidth);
  SetLineStyle(1, 0, NormWidth);
  EXPECT_EQ(GraphResult(), grError);
  // Here the style is valid and only the thickness is refused. The error of the call before has
  // already been read, so this grError is new.
  SetLineStyle(SolidLn, 0, 2);
  EXPECT_EQ(GraphResult(), grError);
  // The dashed pattern is still in place: 0xF8 is 11111000, five pixels on and three off, twice
  // over.
  EXPECT_EQ(detail::State().line_pattern, 0xF8F8);
  EXPECT_EQ(detail::State().thickness, ThickWidth);
}

TEST_F(GraphicsTest, TheStrokedFontNeedsRegistering) {
  SetTextStyle(EuroFont, HorizDir, 4);
  EXPECT_EQ(GraphResult(), grInvalidFont);
  EXPECT_EQ(detail::State().font, DefaultFont);
}

TEST_F(GraphicsTest, BackgroundColourChangesWhatIndexZeroShowsOnly) {
  PutPixel(3, 3, 14);
  const std::vector<std::uint8_t> before = Screen();
  const std::uint64_t generation = FrameGeneration();
  SetBkColor(9);
  // No stored pixel changes, but the picture shown does, so the generation has to move.
  EXPECT_NE(FrameGeneration(), generation);
  EXPECT_EQ(Screen(), before);
  EXPECT_EQ(GetBkColor(), 9);
  // Index 0 is displayed as colour 9, 0x5555FF, while the palette's own entry 0 stays black and
  // index 14 keeps its colour.
  const Rgb shown = DisplayedColor(0);
  EXPECT_EQ(shown.r, 0x55);
  EXPECT_EQ(shown.g, 0x55);
  EXPECT_EQ(shown.b, 0xFF);
  const Rgb palette0 = PaletteColor(0);
  EXPECT_EQ(palette0.b, 0);
  EXPECT_EQ(DisplayedColor(14).g, 0xFF);
}

// Runs without the fixture, since reading the palette needs no open screen.
TEST(GraphicsPalette, IsTheStandardSixteenColours) {
  constexpr std::array<std::uint32_t, 16> kExpected = {
      0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
      0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
  for (int k = 0; k < 16; ++k) {
    const Rgb c = PaletteColor(k);
    // Packs the channels as 0xRRGGBB; entry 6 with AA, 55 and 00 gives 0xAA5500. Widening comes
    // before the shifts.
    EXPECT_EQ(std::uint32_t{c.r} << 16 | std::uint32_t{c.g} << 8 | c.b, kExpected[k]) << k;
  }
}

TEST_F(GraphicsTest, EveryDrawingCallMovesTheGeneration) {
  const std::vector<void (*)()> calls = {
      [] { ClearDevice(); },
      [] { PutPixel(1, 1, 1); },
      [] { Line(0, 0, 5, 5); },
      [] { Rectangle(0, 0, 5, 5); },
      [] { Circle(10, 10, 5); },
      [] { Bar(0, 0, 5, 5); },
      [] { FillEllipse(10, 10, 5, 3); },
      [] { FloodFill(100, 100, 15); },
      [] {
        std::vector<std::uint8_t> image(ImageSize(0, 0, 3, 3));
        GetImage(0, 0, 3, 3, image.data());
        PutImage(10, 10, image.data(), NormalPut);
      },
  };
  for (std::size_t i = 0; i < calls.size(); ++i) {
    const std::uint64_t generation = FrameGeneration();
    calls[i]();
    // Only a difference is required, not a step of one, so a call may move the generation several
    // times.
    EXPECT_NE(FrameGeneration(), generation) << "call " << i;
  }
}

TEST_F(GraphicsTest, ResetClosesAndForgetsEverything) {
  RegisterGraphDriver(EgaVgaDriverBlob());
  PutPixel(1, 1, 4);
  const std::uint64_t generation = FrameGeneration();
  ResetGraphics();
  EXPECT_FALSE(GraphicsIsOpen());
  EXPECT_FALSE(detail::State().driver_registered);
  // Pixels can still be read after the reset closed the screen, and the drawn one is back to 0.
  EXPECT_EQ(GetPixel(1, 1), 0);
  EXPECT_NE(FrameGeneration(), generation);
}

}  // namespace
}  // namespace tarvel
