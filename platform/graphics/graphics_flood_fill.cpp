// Flood fill of the graphics services: the scanline fill behind FloodFill and its reusable
// scratch. Builds on the drawing state and fill spans of graphics_internal.h.
#include <algorithm>
#include <vector>

#include "platform/graphics/graphics_internal.h"

namespace tarvel {
namespace {

using detail::ColourIndex;
using detail::CurrentFillRows;
using detail::FillRows;
using detail::FillSpan;
using detail::GraphState;
using detail::OnScreen;
using detail::State;

// Reusable scratch for FloodFill: a visit stamp per pixel (no clearing between calls) and the
// stack of seeds still to scan.
struct FloodScratch {
  std::vector<std::uint32_t> stamp;
  std::uint32_t current = 0;
  std::vector<std::uint32_t> seeds;
};

FloodScratch& Scratch() {
  static FloodScratch scratch;
  return scratch;
}

}  // namespace

// Scanline fill of the 4-connected region around the seed that holds no border pixel. Whether a
// pixel was reached is kept apart from its colour, because the fill may write the border colour,
// index 0 or colours that were there already.
void FloodFill(int x, int y, int border) {
  detail::RequireOpen();
  if (!OnScreen(x, y)) return;
  GraphState& s = State();
  const std::uint8_t* px = s.pixels.data();
  const std::uint8_t border_index = ColourIndex(border);
  auto is_border = [px, border_index](std::uint32_t i) { return px[i] == border_index; };
  const auto seed = static_cast<std::uint32_t>(y * kScreenWidth + x);
  if (is_border(seed)) return;

  FloodScratch& scratch = Scratch();
  if (scratch.stamp.empty()) scratch.stamp.assign(kScreenPixels, 0);
  if (++scratch.current == 0) {
    std::fill(scratch.stamp.begin(), scratch.stamp.end(), 0);
    scratch.current = 1;
  }
  std::uint32_t* stamp = scratch.stamp.data();
  const std::uint32_t mark = scratch.current;
  auto open = [&](std::uint32_t i) { return stamp[i] != mark && !is_border(i); };

  const FillRows& rows = CurrentFillRows();
  const std::uint8_t colour = ColourIndex(s.fill_colour);
  std::vector<std::uint32_t>& seeds = scratch.seeds;
  seeds.clear();
  seeds.push_back(seed);
  while (!seeds.empty()) {
    const std::uint32_t i = seeds.back();
    seeds.pop_back();
    if (!open(i)) continue;
    const int row = static_cast<int>(i / kScreenWidth);
    const int col = static_cast<int>(i % kScreenWidth);
    const std::uint32_t base = i - static_cast<std::uint32_t>(col);
    int left = col;
    while (left > 0 && open(base + static_cast<std::uint32_t>(left - 1))) --left;
    int right = col;
    while (right < kScreenWidth - 1 && open(base + static_cast<std::uint32_t>(right + 1))) ++right;
    for (int c = left; c <= right; ++c) stamp[base + static_cast<std::uint32_t>(c)] = mark;
    FillSpan(row, left, right, rows, colour);
    // One seed per run of open pixels in the rows above and below.
    for (int next : {row - 1, row + 1}) {
      if (next < 0 || next >= kScreenHeight) continue;
      const auto next_base = static_cast<std::uint32_t>(next * kScreenWidth);
      bool in_run = false;
      for (int c = left; c <= right; ++c) {
        const bool o = open(next_base + static_cast<std::uint32_t>(c));
        if (o && !in_run) seeds.push_back(next_base + static_cast<std::uint32_t>(c));
        in_run = o;
      }
    }
  }
}

}  // namespace tarvel
