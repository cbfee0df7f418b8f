// The greetings scroller: the timing and escape checks of a scroll, the swimmer's strokes, the
// values the scene leaves and its last frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "greetings/greetings.h"
#include "platform/graphics/graphics.h"
#include "stage/stage.h"
#include "stage_state/stage_state.h"
#include "tests/support/scene_fixture.h"

namespace tarvel::testing {
namespace {

// Per entry: 8 stroke cycles of 85 waits (2 + 4 x 9 + 2 + 5 x 9), 121 ms each.
constexpr std::size_t kCycles = 8;
constexpr std::size_t kWaitsPerCycle = 85;
constexpr std::uint64_t kMsPerCycle = 121;
// The backdrop's colour run before the first entry.
constexpr std::size_t kBackdropWaits = 15;
constexpr std::uint64_t kBackdropMs = 75;

class GreetingsTest : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    StartAfter("PlayDayX");
  }

  std::vector<EventRecord> Checks() { return recorder().events_named("check"); }
};

// The scene as PlayGreetings sets it up before its first entry: band and strip over the
// backdrop, size 1 text, solid grey fill.
class ScrollGreetingTest : public GreetingsTest {
 protected:
  void SetUp() override {
    GreetingsTest::SetUp();
    StageState& s = Stage();
    s.ManX = 300;
    s.Aux = 155;
    DrawBackdrop();
    SetTextStyle(EuroFont, HorizDir, 1);
    SetFillStyle(SolidFill, 1);
    Bar(0, 388, 639, 468);
    SetFillStyle(SolidFill, 8);
    Bar(0, 340, 639, 380);
    recorder().Clear();
  }
};

// A text as wide as the band allows (296 px, or as near as the letters' widths come).
std::string WidestFittingText() {
  SetTextStyle(EuroFont, HorizDir, 1);
  std::string text;
  for (bool grew = true; grew;) {
    grew = false;
    for (char c : std::string_view("WMmwHNUnoeai.")) {
      if (TextWidth(text + c) < 297) {
        text += c;
        grew = true;
        break;
      }
    }
  }
  return text;
}

TEST_F(ScrollGreetingTest, EveryTextTakesEightStrokeCyclesAndLeavesTheBandClean) {
  const std::string longest =
      *std::max_element(GreetingList.begin(), GreetingList.end(),
                        [](const char* a, const char* b) { return TextWidth(a) < TextWidth(b); });
  const std::string widest = WidestFittingText();
  ASSERT_GE(TextWidth(widest), 294);
  for (const std::string& text : {std::string(), std::string("You..."), longest, widest}) {
    SCOPED_TRACE("text \"" + text + "\"");
    recorder().Clear();
    const std::uint64_t start = run().show_time();

    ScrollGreeting(text);

    // The delays in order: per cycle a text pass, four swimmer frames, a text pass, five frames;
    // a frame is four text passes with the 5 ms wait after the second.
    std::vector<std::uint64_t> expected;
    const std::vector<std::uint64_t> frame = {1, 1, 1, 1, 5, 1, 1, 1, 1};
    for (std::size_t c = 0; c < kCycles; ++c) {
      expected.insert(expected.end(), {1, 1});
      for (int f = 0; f < 4; ++f) expected.insert(expected.end(), frame.begin(), frame.end());
      expected.insert(expected.end(), {1, 1});
      for (int f = 0; f < 5; ++f) expected.insert(expected.end(), frame.begin(), frame.end());
    }
    EXPECT_EQ(recorder().delay_ms(), expected);
    EXPECT_EQ(recorder().delay_count(), kCycles * kWaitsPerCycle);
    EXPECT_EQ(recorder().delay_total_ms(), 968u);

    // One escape check at the end of every cycle.
    const std::vector<EventRecord> checks = Checks();
    ASSERT_EQ(checks.size(), kCycles);
    for (std::size_t c = 0; c < kCycles; ++c)
      EXPECT_EQ(checks[c].t_ms, start + (c + 1) * kMsPerCycle) << "check " << c + 1;

    EXPECT_EQ(DescribeStage(Stage()),
              "ManX=300 ManY=420 PropX=-272 PropY=370 LegA=9 LegB=9 Step=19 Size=30 Aux=155");
    EXPECT_EQ(GetColor(), 1);
    // No text pixel is left anywhere: the band is grey, the swimmer gone from the strip.
    EXPECT_EQ(CountColour(0, 340, 639, 380, 8), 640 * 41);
    EXPECT_EQ(CountColour(0, 388, 639, 468, 1), 640 * 81);
  }
}

// What each wait shows: the text pairs 1 px apart stepping 3 px left from the right edge, the
// swimmer on the spot with the greetings' stroke, and white only inside the band.
TEST_F(ScrollGreetingTest, TextStepsLeftWhileTheSwimmerStrokesOnTheSpot) {
  FrameSampler& sampler = Sample();
  int white_outside_band = 0;
  int frames_with_head = 0, passes_with_head = 0, frames_with_text = 0;
  sampler.on_frame = [&](std::size_t i) {
    for (int y = 301; y < kScreenHeight; ++y)
      for (int x = 0; x < kScreenWidth; ++x)
        if ((y < 340 || y > 380) && GetPixel(x, y) == 15) ++white_outside_band;
    const bool head = GetPixel(344, 426) == 13;
    if (sampler.samples[i].ms == 5) {
      frames_with_head += head ? 1 : 0;
      frames_with_text += CountColour(0, 340, 639, 380, 15) > 0 ? 1 : 0;
    } else if (i % kWaitsPerCycle < 2 || i % kWaitsPerCycle == 38 || i % kWaitsPerCycle == 39) {
      // The text passes between the frames: the swimmer is erased then.
      passes_with_head += head ? 1 : 0;
    }
  };

  ScrollGreeting("GREETINGS:");

  const std::vector<FrameSample>& f = sampler.samples;
  ASSERT_EQ(f.size(), kCycles * kWaitsPerCycle);
  // The first draws at x = 640 and 639, beyond the edge; every call moves 3 px in all.
  EXPECT_EQ(f[0].PropX, 640);
  EXPECT_EQ(f[1].PropX, 639);
  std::size_t ones = 0;
  for (std::size_t i = 0; i < f.size(); ++i) {
    if (f[i].ms == 1) {
      EXPECT_EQ(f[i].PropX, 640 - 3 * static_cast<int>(ones / 2) - static_cast<int>(ones % 2))
          << "wait " << i;
      ++ones;
    } else {
      EXPECT_EQ(f[i].PropX, f[i - 1].PropX - 2) << "wait " << i;
    }
    EXPECT_EQ(f[i].ManX, 300);
    EXPECT_EQ(f[i].ManY, 420);
  }
  EXPECT_EQ(ones, 608u);

  // The swimmer's 9 frames per cycle: LegB 11..14 with LegA kept at 9, then LegA 5..9 with LegB
  // 13 down to 9.
  std::vector<std::pair<int, int>> legs;
  for (const FrameSample& s : f)
    if (s.ms == 5) legs.emplace_back(s.LegA, s.LegB);
  ASSERT_EQ(legs.size(), kCycles * 9);
  const std::vector<std::pair<int, int>> cycle = {{9, 11}, {9, 12}, {9, 13}, {9, 14}, {5, 13},
                                                  {6, 12}, {7, 11}, {8, 10}, {9, 9}};
  for (std::size_t i = 0; i < legs.size(); ++i) EXPECT_EQ(legs[i], cycle[i % 9]) << "frame " << i;

  EXPECT_EQ(white_outside_band, 0);
  EXPECT_EQ(frames_with_head, 72);
  EXPECT_EQ(passes_with_head, 0);
  // Visible while the text's left edge is on the screen and a little after (PropX from 637 down).
  EXPECT_GT(frames_with_text, 50);
}

// ESC is acted on only at a check, at the end of a stroke cycle: the first, the second (typed
// just after the first), the last of the scene.
struct EscapeCase {
  std::uint64_t key_at;
  std::size_t check;  // which check ends the show
};

class GreetingsEscapeTest : public GreetingsTest,
                            public ::testing::WithParamInterface<EscapeCase> {};

TEST_P(GreetingsEscapeTest, EscEndsTheShowAtTheCheckThatReadsIt) {
  const EscapeCase& c = GetParam();
  run().ScheduleKey(c.key_at, KeyStroke{27, 0});
  EXPECT_EQ(RunUntilHalt(PlayGreetings), 1);
  const std::vector<EventRecord> checks = Checks();
  ASSERT_EQ(checks.size(), c.check);
  EXPECT_EQ(checks.back().arg, "27");
  EXPECT_EQ(checks.back().t_ms, kBackdropMs + c.check * kMsPerCycle);
  EXPECT_EQ(run().show_time(), kBackdropMs + c.check * kMsPerCycle);
  EXPECT_EQ(recorder().delay_count(), kBackdropWaits + c.check * kWaitsPerCycle);
  EXPECT_FALSE(GraphicsIsOpen());
}

INSTANTIATE_TEST_SUITE_P(Checks, GreetingsEscapeTest,
                         ::testing::Values(EscapeCase{0, 1}, EscapeCase{195, 1}, EscapeCase{197, 2},
                                           EscapeCase{kBackdropMs + 463 * kMsPerCycle + 1, 464}));

TEST_F(GreetingsTest, WholeSceneScrollsAllTextsAndEndsOnTheEmptyBand) {
  // Another key is read by the first check and dropped.
  run().ScheduleKey(0, KeyStroke{'a', 0});
  FrameSampler& shots = Sample();
  shots.ShootAt(kBackdropMs + 2 * kMsPerCycle + 60, "greetings_first_entry");
  shots.ShootAt(kBackdropMs + 20 * 968 + 4 * kMsPerCycle + 60, "greetings_middle");
  shots.ShootAt(kBackdropMs + 57 * 968 + kMsPerCycle + 20, "greetings_you");

  EXPECT_EQ(RunUntilHalt(PlayGreetings), -1);

  // Figures for the whole show.
  const std::vector<EventRecord> checks = Checks();
  EXPECT_EQ(checks.size(), 464u);
  EXPECT_EQ(recorder().delay_count(), 39455u);
  EXPECT_EQ(recorder().delay_total_ms(), 56219u);
  ASSERT_FALSE(checks.empty());
  EXPECT_EQ(checks.front().arg, std::to_string('a'));
  EXPECT_TRUE(std::all_of(checks.begin() + 1, checks.end(),
                          [](const EventRecord& e) { return e.arg == "-"; }));

  // Values left: the swimmer where it lay, the last entry's PropX and stroke phases; the fields
  // the scene does not use keep Day X's values.
  EXPECT_EQ(DescribeStage(Stage()), StageLeftBy("PlayGreetings"));
  EXPECT_EQ(Stage().LastKey, 'a');
  EXPECT_EQ(GetColor(), 1);
  EXPECT_EQ(GetBkColor(), 9);

  WriteDebugPng("greetings_last");
  // The last frame: the sun at 155, "X" beside "DAY:", sky down to the band, the grey band over
  // the grass line, grass between band and strip and below it, the strip over the pool.
  EXPECT_EQ(Pixel(115, 60), 7);
  EXPECT_EQ(Pixel(195, 60), 7);
  EXPECT_GT(CountColour(580, 206, 639, 270, 4), 50);
  EXPECT_EQ(CountColour(0, 301, 639, 339, 0), 640 * 39);
  EXPECT_EQ(CountColour(0, 340, 639, 380, 8), 640 * 41);
  EXPECT_EQ(CountColour(0, 381, 639, 387, 2), 640 * 7);
  EXPECT_EQ(CountColour(0, 388, 639, 468, 1), 640 * 81);
  EXPECT_EQ(CountColour(0, 469, 639, 476, 2), 640 * 8);
  EXPECT_EQ(CountColour(0, 0, 639, 479, 13), 0);

  // Inside the scene: white text on the band, the swimmer in the strip.
  for (const char* name : {"greetings_first_entry", "greetings_middle", "greetings_you"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(shots.taken(name));
    EXPECT_GT(shots.count(name, 0, 340, kScreenWidth - 1, 380, 15), 20);
    EXPECT_EQ(shots.pixel(name, 344, 426), 13);
  }
}

}  // namespace
}  // namespace tarvel::testing
