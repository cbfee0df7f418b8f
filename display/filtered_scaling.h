// Scaling with filters, for the sharp fill and for pictures below 1x (display/placement.h): each
// target pixel is a weighted sum of the screen pixels its filter reaches, separable along the two
// axes. Pure code over displayed indices and 16 colours.
#pragma once

#include <cstdint>
#include <vector>

#include "display/placement.h"
#include "display/scaling.h"
#include "platform/graphics/graphics.h"

namespace tarvel {

// The area filter's cover along one axis: the source pixels under target pixel t when source
// pixels are shrunk to target, each with the length of it that t covers, in units where a source
// pixel is target long and a target pixel source long (so the lengths sum to source). Exact
// integers: the icon generator filters its drawing with the same rule.
struct AreaCover {
  int first = 0;                      // the first source pixel
  std::vector<std::int64_t> lengths;  // of first, first + 1, ...
};
AreaCover CoverOf(int t, int target, int source);

class FilteredScaler {
 public:
  // Weights of one axis sum to this.
  static constexpr int kOne = 1 << 12;

  // Sets the placement to paint for; the weights are made again only when it changed.
  void Configure(const Placement& place);

  // The target rectangle whose pixels the screen rectangle source reaches.
  PixelRect TargetRectOf(const PixelRect& source) const;

  // Paints those target pixels (32-bit, pitch in bytes) from displayed (kScreenPixels indices)
  // through colours.
  void Paint(const std::uint8_t* displayed, const ScreenPalette& colours, const PixelRect& source,
             std::uint8_t* target, int pitch, const PixelLayout& layout) const;

 private:
  struct Tap {
    int src;
    int weight;
  };
  // For each target coordinate along the axis, its taps: taps[first[t] .. first[t + 1]).
  struct Axis {
    std::vector<int> first;
    std::vector<Tap> taps;
    void Make(int target, int source, Filter filter, int prescale);
    int size() const { return static_cast<int>(first.size()) - 1; }
    // The target coordinates [lo, hi) whose taps reach source coordinates [from, to).
    void Reach(int from, int to, int& lo, int& hi) const;
  };

  Placement place_{};
  bool configured_ = false;
  Axis x_;
  Axis y_;
};

}  // namespace tarvel
