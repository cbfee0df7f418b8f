// The raster-scan composer against the rule worked out independently: row y of refresh k shows the
// screen that stands at show time (k * 525 + y) * 1000 / 31500 ms, compared in whole numbers.
#include "display/scan_composer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <vector>

namespace tarvel {
namespace {

// A screen that stands for a span: every pixel of row y is (tag + y) % 16, so a row tells which
// screen it came from; index 0 shows the background colour.
struct Screen {
  std::uint64_t begin_ms;
  std::uint64_t end_ms;
  int tag;
  int bk;
};

std::vector<std::uint8_t> MakePixels(int tag) {
  std::vector<std::uint8_t> p(kScreenPixels);
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x)
      p[static_cast<std::size_t>(y) * kScreenWidth + static_cast<std::size_t>(x)] =
          static_cast<std::uint8_t>((tag + y + (x % 3 == 0 ? 0 : 5)) % 16);
  return p;
}

const std::vector<std::uint8_t>& Pixels(int tag) {
  static std::map<int, std::vector<std::uint8_t>> made;
  auto it = made.find(tag);
  if (it == made.end()) it = made.emplace(tag, MakePixels(tag)).first;
  return it->second;
}

// The rows' versions of a screen: the same for the same tag, another for every other.
const std::vector<std::uint64_t>& Versions(int tag) {
  static std::map<int, std::vector<std::uint64_t>> made;
  auto it = made.find(tag);
  if (it == made.end()) {
    std::vector<std::uint64_t> v(kScreenHeight);
    for (int y = 0; y < kScreenHeight; ++y)
      v[static_cast<std::size_t>(y)] = static_cast<std::uint64_t>(tag) * 1000 + 7;
    it = made.emplace(tag, std::move(v)).first;
  }
  return it->second;
}

// The displayed row that the rule predicts for refresh k, row y.
std::vector<std::uint8_t> ExpectedRow(const std::vector<Screen>& screens, std::uint64_t k, int y) {
  const std::uint64_t slot = k * 525 + static_cast<std::uint64_t>(y);
  const Screen* shown = &screens.back();  // after the end: the screen as it stands
  for (const Screen& s : screens) {
    // Slot n is drawn at 2n/63 ms: inside [b, e) when 63b <= 2n < 63e.
    if (63 * s.begin_ms <= 2 * slot && 2 * slot < 63 * s.end_ms) {
      shown = &s;
      break;
    }
  }
  const std::vector<std::uint8_t>& p = Pixels(shown->tag);
  std::vector<std::uint8_t> row(kScreenWidth);
  for (int x = 0; x < kScreenWidth; ++x) {
    const std::uint8_t v =
        p[static_cast<std::size_t>(y) * kScreenWidth + static_cast<std::size_t>(x)];
    row[static_cast<std::size_t>(x)] = v == 0 ? static_cast<std::uint8_t>(shown->bk) : v;
  }
  return row;
}

// Takes each picture and leaves another in its place, as a sink may: either stale bytes that say
// nothing of what they hold, so that every row must be drawn again, or (recycling, as the live
// screen does) the picture of the run before, whose rows are redrawn only where they differ.
struct Collected : RefreshSink {
  struct Run {
    std::uint64_t first;
    std::uint64_t count;
    std::vector<std::uint8_t> picture;
  };
  explicit Collected(bool give_back_previous) : recycle(give_back_previous) {}
  void OnRefreshes(std::uint64_t first, std::uint64_t count, ComposedScreen& p) override {
    runs.push_back(Run{first, count, p.pixels});
    ComposedScreen given;
    std::fill(given.pixels.begin(), given.pixels.end(), std::uint8_t{0xEE});
    if (recycle && previous) given = *previous;
    previous = p;
    p = given;
  }
  bool recycle;
  std::optional<ComposedScreen> previous;
  std::vector<Run> runs;
};

Collected Compose(const std::vector<Screen>& screens, bool finish, bool recycle = false) {
  ScanComposer composer;
  Collected sink(recycle);
  for (const Screen& s : screens) {
    composer.Span(s.begin_ms, s.end_ms, Pixels(s.tag).data(), Versions(s.tag).data(), s.bk, sink);
  }
  if (finish) {
    const Screen& last = screens.back();
    composer.Finish(Pixels(last.tag).data(), Versions(last.tag).data(), last.bk, sink);
  }
  return sink;
}

// One screen for each delay; with `repeat`, that many delays in a row show the same screen, as
// the show's delays do when nothing is drawn between them.
std::vector<Screen> FromDelays(const std::vector<std::uint64_t>& delays, int repeat = 1) {
  std::vector<Screen> screens;
  std::uint64_t t = 0;
  int i = 0;
  for (std::uint64_t d : delays) {
    const int tag = i++ / repeat;
    screens.push_back(Screen{t, t + d, tag, (tag * 7) % 16});
    t += d;
  }
  return screens;
}

// Every refresh from 0 on exactly once, in order, each row as the rule says (in a run of equal
// refreshes, its first and last).
void ExpectFollowsTheRule(const std::vector<Screen>& screens, const Collected& got,
                          std::uint64_t refreshes) {
  std::uint64_t next = 0;
  for (const Collected::Run& run : got.runs) {
    ASSERT_EQ(run.first, next) << "refreshes skipped or repeated";
    for (std::uint64_t k : {run.first, run.first + run.count - 1}) {
      for (int y = 0; y < kScreenHeight; ++y) {
        const std::vector<std::uint8_t> want = ExpectedRow(screens, k, y);
        ASSERT_EQ(0, std::memcmp(want.data(),
                                 run.picture.data() + static_cast<std::size_t>(y) * kScreenWidth,
                                 kScreenWidth))
            << "refresh " << k << " row " << y;
      }
    }
    next = run.first + run.count;
  }
  EXPECT_EQ(next, refreshes);
}

TEST(ScanComposerTest, RowsShowTheScreenThatStandsWhenTheBeamPassesThem) {
  const struct {
    const char* what;
    std::vector<std::uint64_t> delays;
    int repeat;               // delays in a row that show one screen
    std::uint64_t refreshes;  // finished by the end of the last delay
  } cases[] = {
      // A flash: three states of 10 ms, each a band across part of a refresh.
      {"flash", {500, 10, 10, 10, 500}, 1, 61},
      {"flash on a refresh boundary", {50, 10, 10, 10, 40}, 1, 7},
      {"single milliseconds", std::vector<std::uint64_t>(200, 1), 1, 12},
      {"single milliseconds, a screen for seven", std::vector<std::uint64_t>(200, 1), 7, 12},
      {"a screen for forty milliseconds", std::vector<std::uint64_t>(400, 1), 40, 24},
      {"uneven", {3, 17, 1, 1, 33, 16, 17, 250, 2, 5, 8}, 1, 21},
      {"uneven, in pairs", {3, 17, 1, 1, 33, 16, 17, 250, 2, 5, 8}, 2, 21},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<Screen> screens = FromDelays(c.delays, c.repeat);
    for (bool recycle : {false, true}) {
      SCOPED_TRACE(recycle ? "given back the picture before" : "given back stale bytes");
      ExpectFollowsTheRule(screens, Compose(screens, false, recycle), c.refreshes);
    }
  }
  // A flash of the background colour alone: nothing is written, so no row's version changes.
  const std::vector<Screen> flash = {
      {0, 500, 3, 1}, {500, 510, 3, 4}, {510, 520, 3, 9}, {520, 1000, 3, 1}};
  for (bool recycle : {false, true}) {
    SCOPED_TRACE(recycle ? "background flash, given back the picture before"
                         : "background flash, given back stale bytes");
    ExpectFollowsTheRule(flash, Compose(flash, false, recycle), 60);
  }
}

TEST(ScanComposerTest, AStillScreenIsOneRunOfTheFramebufferAsItShows) {
  const std::vector<Screen> screens = {{0, 1000, 4, 9}};
  const Collected got = Compose(screens, false);
  ASSERT_EQ(got.runs.size(), 1u);
  EXPECT_EQ(got.runs[0].first, 0u);
  EXPECT_EQ(got.runs[0].count, 60u);
  ExpectFollowsTheRule(screens, got, 60);
}

TEST(ScanComposerTest, FinishDrawsTheRefreshUnderWayFromTheScreenAsItStands) {
  // 255,725 ms is 15,343.5 refreshes: the last one is half drawn when the show ends.
  const std::vector<Screen> screens = {{0, 255700, 1, 0}, {255700, 255725, 2, 3}};
  const Collected got = Compose(screens, true);
  ExpectFollowsTheRule(screens, got, 15344);
  // Nothing is under way after a refresh's last visible row.
  const std::vector<Screen> whole = {{0, 100, 1, 0}};
  EXPECT_EQ(Compose(whole, true).runs.size(), Compose(whole, false).runs.size());
}

TEST(ScanComposerTest, SlotsAndRefreshesAtTheirTimes) {
  EXPECT_EQ(FirstScanSlotAt(0), 0u);
  EXPECT_EQ(FirstScanSlotAt(1), 32u);  // slot 31 is at 0.984 ms, slot 32 at 1.016 ms
  EXPECT_EQ(FirstScanSlotAt(1000), 31500u);
  EXPECT_EQ(RefreshAt(16), 0u);
  EXPECT_EQ(RefreshAt(17), 1u);
  EXPECT_EQ(RefreshAt(255725), 15343u);
}

}  // namespace
}  // namespace tarvel
