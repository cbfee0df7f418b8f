// The flash analysis on made sequences: a rectangle of the screen takes a colour that changes
// with the refresh, the rest stays black; the sequence is fed one refresh at a time, as the
// composer would.
#include "display/flash_analysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace tarvel {
namespace {

constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kRed{0xAA, 0, 0};  // relative luminance 0.09: below a general flash

// The grey whose relative luminance is the first at or above l.
Rgb Grey(float l) {
  for (int v = 0; v < 256; ++v) {
    const auto c = static_cast<std::uint8_t>(v);
    if (RelativeLuminance(Linearised({c, c, c})) >= l) return {c, c, c};
  }
  return kWhite;
}

// Two colours taking turns: the state of refresh k is floor(k * flashes * 2 / 60) mod 2, so
// there are exactly 2 x flashes transitions in every 60 refreshes.
struct Alternation {
  Rgb a, b;
  int flashes_per_second;
};

Rgb Alternate(const Alternation& alt, int k) {
  return (k * alt.flashes_per_second * 2 / kRefreshHz) % 2 == 0 ? alt.a : alt.b;
}

// Black rising to white over a second, and back, each refresh wobbling 0.04 against the trend.
Rgb Gradual(int k) {
  const int phase = k % (2 * kRefreshHz);
  const float ramp = phase < kRefreshHz ? static_cast<float>(phase) / kRefreshHz
                                        : 2.0F - static_cast<float>(phase) / kRefreshHz;
  return Grey(std::fmax(0.0F, ramp - (k % 2 == 0 ? 0.04F : 0.0F)));
}

struct Case {
  const char* name;
  int x, y, w, h;  // the changing rectangle
  Rgb (*colour)(int k);
  int expected_general;  // the most transitions reported; 0: no window fails
  int expected_red;
};

// The colour sequences of the table.
Rgb ThreeAFlash(int k) {
  return Alternate({kBlack, kWhite, 3}, k);
}
Rgb FourAFlash(int k) {
  return Alternate({kBlack, kWhite, 4}, k);
}
Rgb BrightGreys(int k) {
  return Alternate({Grey(0.85F), Grey(0.95F), 5}, k);
}
Rgb GreysAcrossThe80(int k) {
  return Alternate({Grey(0.70F), Grey(0.95F), 5}, k);
}
Rgb RedAndBlack(int k) {
  return Alternate({kBlack, kRed, 4}, k);
}

const Case kCases[] = {
    {"three flashes a second pass", 0, 0, 640, 480, ThreeAFlash, 0, 0},
    {"four flashes a second fail", 0, 0, 640, 480, FourAFlash, 8, 0},
    // 13x10 cells of 64 pixels: 8,320 pixels, within a quarter of 213x160 (8,520).
    {"a large flash in a small area passes", 64, 64, 104, 80, FourAFlash, 0, 0},
    {"the same flash over a little more fails", 64, 64, 112, 80, FourAFlash, 8, 0},
    {"0.85 to 0.95 is no flash: the darker is above 0.80", 0, 0, 640, 480, BrightGreys, 0, 0},
    {"0.70 to 0.95 flashes", 0, 0, 640, 480, GreysAcrossThe80, 10, 0},
    {"a saturated red and black make red flashes", 0, 0, 640, 480, RedAndBlack, 0, 8},
    {"a gradual change with small wobbles is no flash", 0, 0, 640, 480, Gradual, 0, 0},
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

class FlashSequences : public ::testing::TestWithParam<Case> {};

TEST_P(FlashSequences, ReportTheWindowsThatFail) {
  const Case& c = GetParam();
  // Index 1 in the rectangle, 0 (black) elsewhere; the palette's entry 1 is the changing colour.
  std::vector<std::uint8_t> pixels(kScreenPixels, 0);
  for (int y = c.y; y < c.y + c.h; ++y)
    for (int x = c.x; x < c.x + c.w; ++x)
      pixels[static_cast<std::size_t>(y) * kScreenWidth + static_cast<std::size_t>(x)] = 1;
  FlashAnalyser analyser;
  constexpr int kRefreshes = 3 * kRefreshHz;
  for (int k = 0; k < kRefreshes; ++k) {
    ScreenPalette palette{};
    palette[1] = c.colour(k);
    analyser.Add(static_cast<std::uint64_t>(k), 1, pixels.data(), nullptr, palette);
  }
  analyser.Finish();
  const FlashReport& report = analyser.report();
  EXPECT_EQ(report.refreshes, static_cast<std::uint64_t>(kRefreshes));
  int general = 0, red = 0;
  for (const FlashWindow& w : report.windows)
    (w.kind == FlashKind::kGeneral ? general : red) =
        std::max(w.kind == FlashKind::kGeneral ? general : red, w.transitions);
  EXPECT_EQ(general, c.expected_general);
  EXPECT_EQ(red, c.expected_red);
  // A failing sequence flashes from the first refresh to the last: one burst for each kind,
  // from the first window on.
  const std::vector<FlashBurst> bursts = FlashBursts(report);
  EXPECT_EQ(bursts.size(), (general > 0 ? 1u : 0u) + (red > 0 ? 1u : 0u));
  for (const FlashBurst& b : bursts) {
    EXPECT_EQ(b.first_refresh, 0u);
    EXPECT_GT(b.area, 0.25);
  }
}

INSTANTIATE_TEST_SUITE_P(Made, FlashSequences, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& param) {
                           std::string name;
                           for (const char* p = param.param.name; *p != '\0'; ++p)
                             if (std::isalnum(static_cast<unsigned char>(*p)) != 0) name += *p;
                           return name;
                         });

}  // namespace
}  // namespace tarvel
