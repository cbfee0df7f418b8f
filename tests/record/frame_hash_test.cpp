// The trace's screen hash keeps its work per band of rows and redoes only the rows from the first
// one written: after any drawing it must be the hash of the whole screen, so every primitive has
// to mark the rows it writes.
#include "record/frame_hash.h"

#include <gtest/gtest.h>
#include <xxhash.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/graphics/graphics.h"
#include "tests/platform/graphics/graphics_fixture.h"

namespace tarvel {
namespace {

class FrameHashTest : public testing::GraphicsTest {};

// The screen's bytes and the background colour, hashed at once.
std::uint64_t WholeScreenHash() {
  std::vector<std::uint8_t> bytes(FramePixels(), FramePixels() + kScreenPixels);
  bytes.push_back(static_cast<std::uint8_t>(GetBkColor()));
  return XXH3_64bits(bytes.data(), bytes.size());
}

TEST_F(FrameHashTest, AfterEveryPrimitiveIsTheHashOfTheWholeScreen) {
  // Each draws from low on the screen upwards, or only above its starting point, so a primitive
  // that marked only where it started, or its centre, would leave rows above stale.
  SetColor(14);
  Bar(20, 20, 60, 60);
  std::vector<std::uint8_t> image(ImageSize(20, 20, 60, 60));
  GetImage(20, 20, 60, 60, image.data());
  const struct {
    const char* what;
    std::function<void()> draw;
  } steps[] = {
      {"a pixel", [] { PutPixel(5, 470, 3); }},
      {"a line walked upwards", [] { Line(600, 479, 10, 300); }},
      {"a steep line walked upwards", [] { Line(300, 479, 310, 200); }},
      {"a line from off the screen", [] { Line(-500, 900, 200, 250); }},
      {"a thick dashed line",
       [] {
         SetLineStyle(DashedLn, 0, ThickWidth);
         Line(630, 470, 400, 180);
         SetLineStyle(0, 0, NormWidth);
       }},
      {"a rectangle", [] { Rectangle(500, 460, 520, 150); }},
      {"a circle on the screen", [] { Circle(320, 400, 70); }},
      {"a circle over the edge", [] { Circle(100, 470, 90); }},
      {"a bar", [] { Bar(100, 440, 200, 410); }},
      {"a patterned bar",
       [] {
         SetFillStyle(LtBkSlashFill, 5);
         Bar(220, 470, 260, 330);
       }},
      {"an ellipse", [] { FillEllipse(420, 440, 40, 90); }},
      {"a flood fill", [] { FloodFill(320, 400, 14); }},
      {"text", [] { OutTextXY(10, 430, "Bye, bye !"); }},
      {"large text",
       [] {
         SetTextStyle(DefaultFont, HorizDir, 4);
         OutTextXY(300, 440, "Xy");
       }},
      {"stroked text",
       [] {
         SetTextStyle(EuroFont, HorizDir, 3);
         OutTextXY(40, 400, "Dive");
       }},
      {"an image", [&] { PutImage(560, 430, image.data(), NormalPut); }},
      {"an image partly off the top", [&] { PutImage(150, -20, image.data(), NormalPut); }},
      {"the background colour alone", [] { SetBkColor(4); }},
      {"nothing", [] {}},
      {"the screen cleared", [] { ClearDevice(); }},
  };
  EXPECT_EQ(ScreenHash(), WholeScreenHash()) << "at the start";
  for (const auto& step : steps) {
    step.draw();
    EXPECT_EQ(ScreenHash(), WholeScreenHash()) << step.what;
  }
}

}  // namespace
}  // namespace tarvel
