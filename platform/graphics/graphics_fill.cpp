// Fill patterns and bars of the graphics services: the 8x8 patterns, the spans that Bar,
// FillEllipse and FloodFill fill with, and Bar itself. Builds on the drawing state of
// graphics_internal.h.
#include <algorithm>
#include <cstring>

#include "platform/graphics/graphics_internal.h"

namespace tarvel {
namespace {

using detail::ColourIndex;
using detail::Coord;
using detail::CurrentFillRows;
using detail::FillRows;
using detail::FillSpanClipped;
using detail::GraphState;
using detail::State;

constexpr FillRows kEmptyRows = {0, 0, 0, 0, 0, 0, 0, 0};
constexpr FillRows kSolidRows = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
constexpr FillRows kLtBkSlashRows = {0xA5, 0xD2, 0x69, 0xB4, 0x5A, 0x2D, 0x96, 0x4B};
constexpr FillRows kInterleaveRows = {0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33};

}  // namespace

namespace detail {

const FillRows& CurrentFillRows() {
  switch (State().fill_pattern) {
    case EmptyFill:
      return kEmptyRows;
    case LtBkSlashFill:
      return kLtBkSlashRows;
    case InterleaveFill:
      return kInterleaveRows;
    default:
      return kSolidRows;
  }
}

// Fills pixels x0..x1 of row y (already on the screen) in the fill style.
void FillSpan(int y, int x0, int x1, const FillRows& rows, std::uint8_t colour) {
  std::uint8_t* row = State().pixels.data() + static_cast<std::size_t>(y) * kScreenWidth;
  MarkRows(y, y);
  const std::uint8_t bits = rows[static_cast<std::size_t>(y & 7)];
  const auto count = static_cast<std::size_t>(x1 - x0 + 1);
  if (bits == 0xFF) {
    std::memset(row + x0, colour, count);
  } else if (bits == 0) {
    std::memset(row + x0, 0, count);
  } else {
    // Eight cells repeat every eight pixels: write the aligned middle eight bytes at a time.
    std::uint8_t cells[8];
    for (int i = 0; i < 8; ++i) cells[i] = (bits >> (7 - i)) & 1 ? colour : 0;
    int x = x0;
    for (; x <= x1 && (x & 7) != 0; ++x) row[x] = cells[x & 7];
    for (; x + 7 <= x1; x += 8) std::memcpy(row + x, cells, 8);
    for (; x <= x1; ++x) row[x] = cells[x & 7];
  }
}

// Clips the span to the screen and fills it.
void FillSpanClipped(std::int64_t y, std::int64_t x0, std::int64_t x1, const FillRows& rows,
                     std::uint8_t colour) {
  if (y < 0 || y >= kScreenHeight) return;
  x0 = std::max<std::int64_t>(x0, 0);
  x1 = std::min<std::int64_t>(x1, kScreenWidth - 1);
  if (x0 > x1) return;
  FillSpan(static_cast<int>(y), static_cast<int>(x0), static_cast<int>(x1), rows, colour);
}

}  // namespace detail

void Bar(int x1, int y1, int x2, int y2) {
  detail::RequireOpen();
  const GraphState& s = State();
  std::int64_t ax = Coord(x1), ay = Coord(y1), bx = Coord(x2), by = Coord(y2);
  if (ax > bx) std::swap(ax, bx);
  if (ay > by) std::swap(ay, by);
  const FillRows& rows = CurrentFillRows();
  const std::uint8_t colour = ColourIndex(s.fill_colour);
  const std::int64_t y_from = std::max<std::int64_t>(ay, 0);
  const std::int64_t y_to = std::min<std::int64_t>(by, kScreenHeight - 1);
  for (std::int64_t y = y_from; y <= y_to; ++y) FillSpanClipped(y, ax, bx, rows, colour);
}

}  // namespace tarvel
