// Day 0: the tour's labels, its walk in and out, the values it leaves and its pacing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "days/days.h"
#include "platform/graphics/font8x8.h"
#include "platform/graphics/graphics.h"
#include "stage_state/stage_state.h"
#include "tests/support/scene_fixture.h"

namespace tarvel::testing {
namespace {

struct Label {
  int x, y, colour;
  const char* text;
};

constexpr Label kLabels[] = {
    {450, 20, 12, "Informacje dla lamer\xA2w"},
    {450, 30, 12, "Information for lame"},
    {230, 180, 15, "<- NIEBO ->"},
    {230, 190, 15, "<- SKY ->"},
    {93, 50, 15, "<- SLONCE"},
    {93, 60, 15, "<- SUN"},
    {246, 410, 15, "TRAMPOLINA"},
    {236, 420, 15, "DIVING-BOARD"},
    {150, 440, 15, "<- TRAWA ->"},
    {150, 450, 15, "<- GRASS ->"},
    {500, 420, 15, "BASEN"},
    {450, 430, 15, "SWIMMING POOL"},
    {350, 220, 15, "CHMURA ->"},
    {350, 230, 15, "CLOUD ->"},
    {125, 405, 15, "<- LUDZIK"},
    {125, 415, 15, "<- MAN"},
};

// Every set pixel of every glyph of the label shows in its colour; with `exact`, every unset one
// does not (for labels over plain sky).
void ExpectLabel(const Label& label, bool exact) {
  const std::string text = label.text;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const std::uint8_t* glyph = Font8x8Glyph(static_cast<std::uint8_t>(text[i]));
    for (int row = 0; row < 8; ++row)
      for (int col = 0; col < 8; ++col) {
        const bool set = (glyph[row] >> (7 - col)) & 1;
        const int x = label.x + 8 * static_cast<int>(i) + col;
        const int y = label.y + row;
        if (set) {
          EXPECT_EQ(GetPixel(x, y), label.colour)
              << text << " char " << i << " at " << x << "," << y;
        } else if (exact) {
          EXPECT_NE(GetPixel(x, y), label.colour)
              << text << " char " << i << " at " << x << "," << y;
        }
      }
  }
}

// The day's frames in order, with their waits.
constexpr Phase kPhaseTable[] = {
    {"backdrop", 15, 5}, {"labels", 1, 1000}, {"walk_in", 135, 20},
    {"stand", 1, 6500},  {"step_up", 15, 20}, {"walk_out", 135, 20},
};
const Phases kPhases(kPhaseTable);

class Day0Test : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    StartAfter("PlayTitles");
  }
};

TEST_F(Day0Test, LeavesTheTourStateAndPacesItselfByItsDelays) {
  PlayDay0();
  const StageState& s = Stage();
  EXPECT_EQ(DescribeStage(s), StageLeftBy("PlayDay0"));
  EXPECT_EQ(s.SavedImage, nullptr);
  EXPECT_EQ(GetColor(), 2);
  // Backdrop 75, labels 1000, walk in 9 x 300, standing 6500, step up 300, walk out 9 x 300.
  EXPECT_EQ(recorder().delay_total_ms(), 13275u);
  EXPECT_EQ(recorder().delay_count(), 15u + 1 + 135 + 1 + 15 + 135);
}

TEST_F(Day0Test, LastFrameKeepsEveryLabelTheBoxAndTheTower) {
  PlayDay0();
  WriteDebugPng("day0_last");

  for (const Label& label : kLabels) ExpectLabel(label, false);
  // The heading lies over plain sky: its cells hold exactly the glyphs, the 21st being the
  // code page 437 "o" with an acute accent, and nothing follows "lame" on the second line.
  ExpectLabel(kLabels[0], true);
  ExpectLabel(kLabels[1], true);
  EXPECT_EQ(CountColour(610, 30, 625, 37, 12), 0);

  for (auto [x, y] : {std::pair{445, 15},
                      {630, 15},
                      {445, 40},
                      {630, 40},
                      {540, 15},
                      {540, 40},
                      {445, 28},
                      {630, 28}})
    EXPECT_EQ(Pixel(x, y), 12) << x << "," << y;

  EXPECT_EQ(Pixel(300, 390), 6);  // cart body
  EXPECT_EQ(Pixel(255, 400), 6);  // ramp, flood-filled
  EXPECT_EQ(Pixel(240, 428), 6);
  EXPECT_EQ(Pixel(360, 382), 6);  // plank
  EXPECT_EQ(Pixel(235, 400), 2);  // left of the slope: grass

  // The figure has left the screen; its erases left no trace on the labels above.
  EXPECT_EQ(CountColour(0, 0, 639, 479, 13), 0);
}

TEST_F(Day0Test, FigureWalksInStandsCaptionedAndLeavesOneStepHigher) {
  FrameSampler& shots = Sample();
  const std::pair<std::uint64_t, const char*> moments[] = {{500, "day0_labels"},
                                                           {2000, "day0_walk_in"},
                                                           {5000, "day0_standing"},
                                                           {10400, "day0_climb"},
                                                           {11500, "day0_walk_out"}};
  for (auto [at, name] : moments) shots.ShootAt(at, name);
  PlayDay0();
  for (auto [at, name] : moments) ASSERT_TRUE(shots.taken(name)) << name;

  auto count13 = [&](const char* name, int y1, int y2) {
    return shots.count(name, 0, y1, kScreenWidth - 1, y2, 13);
  };

  // Before the walk: labels up, no figure.
  EXPECT_EQ(count13("day0_labels", 0, 479), 0);
  EXPECT_EQ(shots.pixel("day0_labels", 445, 15), 12);
  // Walking in at ManY 400: head top at row 406, feet on row 445.
  EXPECT_GT(count13("day0_walk_in", 406, 445), 0);
  EXPECT_EQ(count13("day0_walk_in", 0, 405) + count13("day0_walk_in", 446, 479), 0);
  // Standing at ManX 105 (x 110..120), its caption starting at x 125.
  EXPECT_EQ(shots.pixel("day0_standing", 115, 406), 13);
  EXPECT_EQ(shots.pixel("day0_standing", 115, 420), 13);
  EXPECT_EQ(count13("day0_standing", 0, 479), shots.count("day0_standing", 110, 406, 120, 445, 13));
  EXPECT_GT(shots.count("day0_standing", 125, 405, 196, 412, 15), 0);
  EXPECT_GT(shots.count("day0_standing", 125, 415, 172, 422, 15), 0);
  // Stepping up: climbing pose, head between the walking and the walking-out heights.
  EXPECT_GT(count13("day0_climb", 392, 444), 0);
  EXPECT_EQ(count13("day0_climb", 0, 390), 0);
  // Walking out at ManY 385: rows 391..430 only.
  EXPECT_GT(count13("day0_walk_out", 391, 430), 0);
  EXPECT_EQ(count13("day0_walk_out", 0, 390) + count13("day0_walk_out", 431, 479), 0);
}

// The figure leaves the way it came, erased in grass green: the standing figure before the step
// up, the step up and every frame of the walk out. So from the step up on each frame shows the
// figure over the grass exactly as the grass was before the figure came in, and so does the end.
// The strip x 0..124, y 380..479 holds everything the figure covers on its way in and out and no
// label (the figure's own caption starts at x 125).
TEST_F(Day0Test, FigureIsErasedInGrassGreenAsItStepsUpAndWalksOut) {
  FrameSampler& sampler = Sample();
  sampler.ShootFrame(kPhases.Start("labels"), "day0_scenery");
  auto changed = [&](int skip_colour) {
    const Frame& scenery = sampler.shot("day0_scenery");
    int n = 0;
    for (int y = 380; y < kScreenHeight; ++y)
      for (int x = 0; x <= 124; ++x) {
        const int p = GetPixel(x, y);
        if (p != skip_colour && p != PixelOf(scenery, x, y)) ++n;
      }
    return n;
  };
  std::vector<std::string> failures;
  sampler.on_frame = [&](std::size_t i) {
    if (i < kPhases.Start("step_up")) return;
    const StageState& s = Stage();
    const int n = changed(13);
    // The figure is drawn in every frame; its body leaves the screen at ManX = -11.
    const bool shows = s.ManX + 10 < 0 || CountColour(0, 380, 124, 479, 13) > 0;
    if (n != 0 || !shows)
      failures.push_back("frame " + std::to_string(i) + " at ManX " + std::to_string(s.ManX) +
                         ", ManY " + std::to_string(s.ManY) + ": " + std::to_string(n) +
                         " pixels besides the figure differ from the grass");
  };

  PlayDay0();

  ASSERT_EQ(recorder().delay_ms(), kPhases.Waits("backdrop", "end"));
  for (std::size_t f = 0; f < failures.size() && f < 10; ++f) ADD_FAILURE() << failures[f];
  EXPECT_TRUE(failures.empty()) << failures.size() << " frames with a trail";
  EXPECT_EQ(changed(-1), 0);
}

}  // namespace
}  // namespace tarvel::testing
