// The changed box, the palette packing and the whole-factor painting.
#include "display/scaling.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "display/scan_composer.h"
#include "platform/graphics/graphics.h"

namespace tarvel {
namespace {

std::uint64_t Load8(const std::uint8_t* p) {
  std::uint64_t v = 0;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// The first column in [from, to) where rows a and b differ, or to.
int FirstDifference(const std::uint8_t* a, const std::uint8_t* b, int from, int to) {
  int x = from;
  while (x + 8 <= to && Load8(a + x) == Load8(b + x)) x += 8;
  while (x < to && a[x] == b[x]) ++x;
  return x;
}

// The last column in [from, to) where rows a and b differ, or from - 1.
int LastDifference(const std::uint8_t* a, const std::uint8_t* b, int from, int to) {
  int x = to;
  while (x - 8 >= from && Load8(a + x - 8) == Load8(b + x - 8)) x -= 8;
  while (x > from && a[x - 1] == b[x - 1]) --x;
  return x - 1;
}

}  // namespace

PackedPalette PackPalette(const ScreenPalette& colours, const PixelLayout& layout) {
  PackedPalette packed{};
  for (std::size_t k = 0; k < packed.size(); ++k) {
    packed[k] = PackColour(colours[k].r, colours[k].g, colours[k].b, layout);
  }
  return packed;
}

void RepeatRow(std::uint8_t* first, std::ptrdiff_t pitch, int count, std::size_t bytes) {
  for (int k = 1; k < count; ++k) std::memcpy(first + k * pitch, first, bytes);
}

PixelRect ChangedBox(const std::uint8_t* now, const std::uint8_t* before,
                     const std::uint64_t* rows_now, const std::uint64_t* rows_before) {
  const bool keyed = rows_now != nullptr && rows_before != nullptr;
  int top = -1;
  int bottom = -1;
  int left = kScreenWidth;  // box columns [left, right]
  int right = -1;
  for (int y = 0; y < kScreenHeight; ++y) {
    const auto r = static_cast<std::size_t>(y);
    if (keyed && rows_now[r] == rows_before[r] && rows_now[r] != ComposedScreen::kNotDrawn)
      continue;
    const std::size_t row = std::size_t{static_cast<unsigned>(y)} * kScreenWidth;
    const std::uint8_t* a = now + row;
    const std::uint8_t* b = before + row;
    if (std::memcmp(a, b, kScreenWidth) == 0) continue;
    if (top < 0) top = y;
    bottom = y;
    // Only the columns outside the box found so far can widen it.
    left = std::min(left, FirstDifference(a, b, 0, left));
    right = std::max(right, LastDifference(a, b, right + 1, kScreenWidth));
  }
  if (top < 0) return {};
  return {left, top, right - left + 1, bottom - top + 1};
}

PixelRect TargetRectOf(const PixelRect& place, const PixelRect& source) {
  if (place.Empty() || source.Empty()) return {};
  const int scale = place.w / kScreenWidth;
  return {place.x + source.x * scale, place.y + source.y * scale, source.w * scale,
          source.h * scale};
}

void PaintScreenRect(const std::uint8_t* indices, const PackedPalette& palette,
                     const PixelRect& place, const PixelRect& source, std::uint8_t* target,
                     int pitch) {
  const PixelRect t = TargetRectOf(place, source);
  if (t.Empty()) return;
  // Each screen row is converted once and its copies are plain copies.
  const int scale = place.w / kScreenWidth;
  const std::size_t bytes = std::size_t{static_cast<unsigned>(t.w)} * sizeof(std::uint32_t);
  for (int sy = source.y; sy < source.y + source.h; ++sy) {
    const std::uint8_t* in =
        indices + std::size_t{static_cast<unsigned>(sy)} * kScreenWidth + source.x;
    std::uint8_t* row = target + std::ptrdiff_t{place.y + sy * scale} * pitch;
    ScaleRow(in, source.w, scale, palette, reinterpret_cast<std::uint32_t*>(row) + t.x);
    RepeatRow(row + std::ptrdiff_t{t.x} * 4, pitch, scale, bytes);
  }
}

}  // namespace tarvel
