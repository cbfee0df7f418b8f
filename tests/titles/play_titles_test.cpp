// PlayTitles: the pacing of the four cards, the glides, the escape checks, what it leaves, and
// the pictures that end each card.
#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/scene_fixture.h"
#include "titles/titles.h"

namespace tarvel::testing {
namespace {

using PlayTitlesTest = SceneTest;

std::size_t CountDelays(const Recorder& r, std::uint64_t ms) {
  return static_cast<std::size_t>(std::count_if(r.delays.begin(), r.delays.end(),
                                                [&](const DelayRecord& d) { return d.ms == ms; }));
}

TEST_F(PlayTitlesTest, CardsArePacedByTheirDelaysAndChecksComeAfterCardsOneToThree) {
  ASSERT_EQ(RunUntilHalt(PlayTitles), -1);

  const auto& delays = recorder().delays;
  EXPECT_EQ(recorder().delay_total_ms(), 21090u);
  // Each card starts with the flash's three 10 ms delays, and only there are delays of 10 ms.
  std::vector<std::uint64_t> starts;
  for (std::size_t i = 0; i < delays.size(); ++i) {
    if (delays[i].ms != 10) continue;
    ASSERT_TRUE(i + 2 < delays.size() && delays[i + 1].ms == 10 && delays[i + 2].ms == 10);
    starts.push_back(delays[i].t_ms);
    i += 2;
  }
  EXPECT_EQ(starts, (std::vector<std::uint64_t>{0, 5430, 9460, 15320}));
  EXPECT_EQ(run().show_time(), 21090u);

  // Card 1 exactly; then the frames of the code glide, the music glide and the two zooms.
  const std::vector<std::uint64_t> waits = recorder().delay_ms();
  ASSERT_GE(waits.size(), 8u);
  EXPECT_EQ(std::vector<std::uint64_t>(waits.begin(), waits.begin() + 8),
            (std::vector<std::uint64_t>{10, 10, 10, 100, 100, 100, 100, 5000}));
  EXPECT_EQ(CountDelays(recorder(), 6), 255u);
  EXPECT_EQ(CountDelays(recorder(), 4), 360u);
  EXPECT_EQ(CountDelays(recorder(), 50), 12u);

  std::vector<std::uint64_t> checks;
  for (const EventRecord& e : recorder().events_named("check")) checks.push_back(e.t_ms);
  EXPECT_EQ(checks, (std::vector<std::uint64_t>{5430, 9460, 15320}));

  EXPECT_EQ(DescribeStage(Stage()), StageLeftBy("PlayTitles"));
  EXPECT_EQ(GetColor(), 7);
  EXPECT_EQ(GetBkColor(), 8);
}

// ESC waiting at a check ends the titles there (and only there); a key typed after the last
// check is left waiting; another key is read by one check and dropped.
struct EscapeCase {
  std::vector<std::pair<std::uint64_t, std::uint8_t>> keys;  // show time, key code
  int code;                                                  // Halt code, -1: returns
  std::uint64_t ends_at;
};

class PlayTitlesEscapeTest : public SceneTest, public ::testing::WithParamInterface<EscapeCase> {};

TEST_P(PlayTitlesEscapeTest, KeysAreActedOnOnlyAtTheNextCheck) {
  const EscapeCase& c = GetParam();
  for (auto [t, code] : c.keys) run().ScheduleKey(t, KeyStroke{code, 0});
  EXPECT_EQ(RunUntilHalt(PlayTitles), c.code);
  EXPECT_EQ(run().show_time(), c.ends_at);
  if (c.code == -1) {
    EXPECT_EQ(KeyPressed(), c.keys.front().first > 15320);
  }
  if (c.keys.front().second != 27) {
    EXPECT_EQ(Stage().LastKey, c.keys.back().second);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Checks, PlayTitlesEscapeTest,
    ::testing::Values(EscapeCase{{{0, 27}}, 1, 5430}, EscapeCase{{{5429, 27}}, 1, 5430},
                      EscapeCase{{{5431, 27}}, 1, 9460}, EscapeCase{{{12000, 27}}, 1, 15320},
                      EscapeCase{{{15321, 27}}, -1, 21090}, EscapeCase{{{100, 'a'}}, -1, 21090},
                      EscapeCase{{{100, 'a'}, {100, 27}}, 1, 9460}));

// The glides end where the final credit texts stand, and begin where they should: the code
// credit beyond the top-left corner, the music credit at x = 494, 359 pixels right of its end.
TEST_F(PlayTitlesTest, GlidesRunFromTheirStartsToTheFinalTexts) {
  PixelSet code_first, code_last, music_first, music_last;
  std::size_t code_frames = 0, music_frames = 0;
  FrameSampler& frames = Sample();
  frames.on_frame = [&](std::size_t i) {
    const std::uint64_t ms = frames.samples[i].ms;
    if (ms == 6 && code_frames++ == 0) code_first = ScreenPixelsOf(4);
    if (ms == 6 && code_frames == 255) code_last = ScreenPixelsOf(4);
    if (ms == 4 && music_frames++ == 0) music_first = ScreenPixelsOf(1);
    if (ms == 4 && music_frames == 360) music_last = ScreenPixelsOf(1);
    if (ms == 50 && code_frames == 255 && music_frames == 0 && code_last.size() > 0) {
      // The code card's zoom: the final light red credit stands above it.
      EXPECT_EQ(ScreenPixelsOf(12), code_last);
      code_last.clear();
    }
  };
  ASSERT_EQ(RunUntilHalt(PlayTitles), -1);

  ASSERT_FALSE(code_first.empty());
  for (auto [x, y] : code_first) EXPECT_TRUE(x < 200 && y < 100) << x << "," << y;
  EXPECT_TRUE(code_last.empty()) << "the final credit was not checked against the last frame";

  ASSERT_FALSE(music_first.empty());
  PixelSet shifted;
  for (auto [x, y] : ScreenPixelsOf(9)) {
    if (x + 359 < kScreenWidth) shifted.insert({x + 359, y});
  }
  EXPECT_EQ(music_first, shifted);
  EXPECT_EQ(music_last, ScreenPixelsOf(9));
  EXPECT_TRUE(ScreenPixelsOf(1).empty());
}

// The picture at the end of each card (a debug picture each), and its facts.
TEST_F(PlayTitlesTest, EachCardEndsOnItsPicture) {
  std::vector<Frame> ends;
  FrameSampler& frames = Sample();
  frames.on_frame = [&](std::size_t i) {
    if (frames.samples[i].ms < 4000) return;
    ends.push_back(CopyFrame());
    WriteDebugPng("titles_card_" + std::to_string(ends.size()));
  };
  ASSERT_EQ(RunUntilHalt(PlayTitles), -1);
  ASSERT_EQ(ends.size(), 4u);
  auto present = [&](std::size_t card, int k) { return !PixelsOf(ends[card], k).empty(); };

  // Card 1: white logo (the red and cyan passes lie exactly under it), yellow "presents:" below.
  EXPECT_TRUE(present(0, 15));
  EXPECT_FALSE(present(0, 4));
  EXPECT_FALSE(present(0, 3));
  const PixelSet yellow = PixelsOf(ends[0], 14);
  ASSERT_FALSE(yellow.empty());
  EXPECT_GE(yellow.begin()->first, 175);
  for (auto [x, y] : yellow) EXPECT_GE(y, 250);
  for (auto [x, y] : PixelsOf(ends[0], 15)) EXPECT_LT(y, 250);

  // Card 2: light blue letters with yellow and cyan edges towards the upper right.
  for (int k : {9, 14, 3}) EXPECT_TRUE(present(1, k)) << k;
  const PixelSet blue = PixelsOf(ends[1], 9);
  std::size_t yellow_edge = 0;
  for (auto [x, y] : PixelsOf(ends[1], 14)) yellow_edge += blue.count({x - 1, y + 1});
  EXPECT_GT(yellow_edge, 0u);

  // Cards 3 and 4: the credit in light red, then light blue, the glide erased, the signature
  // light grey with a light green edge, on index 0 shown dark grey.
  for (std::size_t card : {2u, 3u}) {
    EXPECT_TRUE(present(card, card == 2 ? 12 : 9)) << card;
    EXPECT_FALSE(present(card, card == 2 ? 4 : 1)) << card;
    const PixelSet grey = PixelsOf(ends[card], 7);
    const PixelSet green = PixelsOf(ends[card], 10);
    ASSERT_FALSE(grey.empty());
    std::size_t edged = 0;
    for (auto [x, y] : grey) edged += green.count({x - 2, y - 1});
    EXPECT_GT(edged, 0u);
    // Below the signature nothing is ever drawn: index 0, shown dark grey.
    EXPECT_EQ(ends[card][std::size_t{400} * kScreenWidth + 320], 0);
  }
  EXPECT_FALSE(present(3, 12));
  EXPECT_EQ(GetBkColor(), 8);
}

}  // namespace
}  // namespace tarvel::testing
