// The filter weights of the sharp fill and the area filter, and the separable painting.
#include "display/filtered_scaling.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace tarvel {

// Turns a placement into per-axis lists of weighted screen pixels and paints rectangles through
// them. Configure must come first: it has Make fill both axes, and Paint then asks TargetRectOf,
// through Reach, which target pixels to redo and blends each from its row and column taps. Make's
// area filter takes its lengths from CoverOf, which scales both sizes to stay in integers:
// shrinking 3 to 2, target pixel 0 spans 0 to 3, covering source pixel 0 for 2 and pixel 1 for 1.
AreaCover CoverOf(int t, int target, int source) {
  const std::int64_t lo = std::int64_t{t} * source;
  const std::int64_t hi = lo + source;
  AreaCover cover;
  cover.first = static_cast<int>(lo / target);
  for (std::int64_t s = cover.first; s * target < hi; ++s) {
    cover.lengths.push_back(std::min(hi, (s + 1) * target) - std::max(lo, s * target));
  }
  return cover;
}

// The taps of all target coordinates lie end to end, so they must be pushed in order of t and,
// within one t, in rising source order: Reach reads only the first and last.
void FilteredScaler::Axis::Make(int target, int source, Filter filter, int prescale) {
  first.assign(1, 0);
  taps.clear();
  for (int t = 0; t < target; ++t) {
    switch (filter) {
      case Filter::kNearest:
        taps.push_back({t * source / target, kOne});
        break;
      case Filter::kSharpFill: {
        // Linear between the two prescaled pixels around the target pixel's centre; they are
        // copies of one screen pixel except at the edges between screen pixels.
        const int big = source * prescale;
        // Pixel centres are mapped, hence the two halves. With 640 pixels prescaled by 2 onto
        // 1600, t = 2 gives u = 1.5, halfway between prescaled pixels 1 and 2; these belong to
        // screen pixels 0 and 1, so each gets 2048.
        const double u = (t + 0.5) * big / target - 0.5;
        // When enlarging, u falls below 0 at the near edge; the clamps here and on w1 then give
        // the first pixel full weight.
        const int i0 = std::clamp(static_cast<int>(std::floor(u)), 0, big - 1);
        const int i1 = std::min(i0 + 1, big - 1);
        const int w1 = std::clamp(static_cast<int>(std::lround((u - i0) * kOne)), 0, kOne);
        const int s0 = i0 / prescale;
        const int s1 = i1 / prescale;
        if (s0 == s1 || w1 == 0) {
          taps.push_back({s0, kOne});
        } else if (w1 == kOne) {
          taps.push_back({s1, kOne});
        } else {
          taps.push_back({s0, kOne - w1});
          taps.push_back({s1, w1});
        }
        break;
      }
      case Filter::kArea: {
        // The screen pixels under the target pixel, each weighted by how much of it they cover.
        const AreaCover cover = CoverOf(t, target, source);
        // An index, since push_back may move the vector; it keeps the search for the largest tap
        // within this target pixel.
        const std::size_t start = taps.size();
        int given = 0;
        for (std::size_t k = 0; k < cover.lengths.size(); ++k) {
          // Rounds down: lengths 2 and 1 of 3 give 2730 and 1365, one short of 4096, and the
          // larger becomes 2731.
          const int w = static_cast<int>(cover.lengths[k] * kOne / source);
          taps.push_back({cover.first + static_cast<int>(k), w});
          given += w;
        }
        // Rounding leftovers go to the largest tap, so every pixel sums to exactly kOne.
        auto largest =
            std::max_element(taps.begin() + static_cast<std::ptrdiff_t>(start), taps.end(),
                             [](const Tap& a, const Tap& b) { return a.weight < b.weight; });
        largest->weight += kOne - given;
        break;
      }
    }
    first.push_back(static_cast<int>(taps.size()));
  }
}

void FilteredScaler::Axis::Reach(int from, int to, int& lo, int& hi) const {
  lo = size();
  hi = 0;
  for (int t = 0; t < size(); ++t) {
    const int a = taps[static_cast<std::size_t>(first[static_cast<std::size_t>(t)])].src;
    const int b = taps[static_cast<std::size_t>(first[static_cast<std::size_t>(t) + 1]) - 1].src;
    if (b >= from && a < to) {
      lo = std::min(lo, t);
      hi = t + 1;
    }
  }
}

void FilteredScaler::Configure(const Placement& place) {
  // Without the flag, a first placement equal to the default one would leave the axes without
  // weights.
  if (configured_ && place == place_) return;
  place_ = place;
  configured_ = true;
  x_.Make(place.rect.w, kScreenWidth, place.filter, place.prescale);
  y_.Make(place.rect.h, kScreenHeight, place.filter, place.prescale);
}

PixelRect FilteredScaler::TargetRectOf(const PixelRect& source) const {
  if (source.Empty() || place_.rect.Empty()) return {};
  int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
  x_.Reach(source.x, source.x + source.w, x0, x1);
  y_.Reach(source.y, source.y + source.h, y0, y1);
  if (x1 <= x0 || y1 <= y0) return {};
  return {place_.rect.x + x0, place_.rect.y + y0, x1 - x0, y1 - y0};
}

void FilteredScaler::Paint(const std::uint8_t* displayed, const ScreenPalette& colours,
                           const PixelRect& source, std::uint8_t* target, int pitch,
                           const PixelLayout& layout) const {
  // displayed must hold the whole screen, since taps at the rim of source also read pixels outside
  // it.
  const PixelRect t = TargetRectOf(source);
  if (t.Empty()) return;
  const PackedPalette packed = PackPalette(colours, layout);
  for (int ty = t.y; ty < t.y + t.h; ++ty) {
    const auto ry = static_cast<std::size_t>(ty - place_.rect.y);
    const Tap* rows = y_.taps.data() + y_.first[ry];
    const int row_taps = y_.first[ry + 1] - y_.first[ry];
    auto* out = reinterpret_cast<std::uint32_t*>(target + std::ptrdiff_t{ty} * pitch) + t.x;
    for (int tx = t.x; tx < t.x + t.w; ++tx) {
      const auto rx = static_cast<std::size_t>(tx - place_.rect.x);
      const Tap* cols = x_.taps.data() + x_.first[rx];
      const int col_taps = x_.first[rx + 1] - x_.first[rx];
      if (row_taps == 1 && col_taps == 1) {
        *out++ = packed[displayed[static_cast<std::size_t>(rows[0].src) * kScreenWidth +
                                  static_cast<std::size_t>(cols[0].src)] &
                        15];
        continue;
      }
      std::uint32_t r = 0, g = 0, b = 0;
      for (int j = 0; j < row_taps; ++j) {
        const std::uint8_t* line = displayed + static_cast<std::size_t>(rows[j].src) * kScreenWidth;
        for (int i = 0; i < col_taps; ++i) {
          const auto w = static_cast<std::uint32_t>(rows[j].weight * cols[i].weight);
          const Rgb c = colours[line[cols[i].src] & 15];
          r += w * c.r;
          g += w * c.g;
          b += w * c.b;
        }
      }
      // The weight products of a pixel sum to 2^24, so a channel of 255 reaches 4278190080, which
      // still fits in 32 bits with kHalf added for rounding.
      constexpr std::uint32_t kHalf = (std::uint32_t{kOne} * kOne) / 2;
      constexpr int kShift = 24;  // kOne * kOne
      *out++ =
          PackColour((r + kHalf) >> kShift, (g + kHalf) >> kShift, (b + kHalf) >> kShift, layout);
    }
  }
}

}  // namespace tarvel
