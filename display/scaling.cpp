// Scaling the screen into a target of 32-bit pixels.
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

int CeilDiv(int a, int b) {
  return (a + b - 1) / b;
}

}  // namespace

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
  // Target column d (from the left of place) shows screen column d * width / place.w, so the
  // screen columns [x0, x1) are shown by d in [ceil(x0 * place.w / width), ceil(x1 * ...)).
  const int x0 = CeilDiv(source.x * place.w, kScreenWidth);
  const int x1 = CeilDiv((source.x + source.w) * place.w, kScreenWidth);
  const int y0 = CeilDiv(source.y * place.h, kScreenHeight);
  const int y1 = CeilDiv((source.y + source.h) * place.h, kScreenHeight);
  if (x1 <= x0 || y1 <= y0) return {};
  return {place.x + x0, place.y + y0, x1 - x0, y1 - y0};
}

void PaintScreenRect(const std::uint8_t* indices, const WindowPalette& palette,
                     const PixelRect& place, const PixelRect& source, std::uint8_t* target,
                     int pitch) {
  const PixelRect t = TargetRectOf(place, source);
  if (t.Empty()) return;
  auto target_row = [&](int ty) {
    return reinterpret_cast<std::uint32_t*>(target + std::ptrdiff_t{ty} * pitch) + t.x;
  };
  auto screen_row = [&](int sy) {
    return indices + std::size_t{static_cast<unsigned>(sy)} * kScreenWidth;
  };
  const int scale = place.w / kScreenWidth;
  if (scale >= 1 && place.w == kScreenWidth * scale && place.h == kScreenHeight * scale) {
    // A whole factor: each screen row is converted once and its copies are plain copies.
    const std::size_t bytes = std::size_t{static_cast<unsigned>(t.w)} * sizeof(std::uint32_t);
    for (int sy = source.y; sy < source.y + source.h; ++sy) {
      const std::uint8_t* in = screen_row(sy) + source.x;
      const int ty = place.y + sy * scale;
      std::uint32_t* out = target_row(ty);
      if (scale == 1) {
        for (int x = 0; x < source.w; ++x) out[x] = palette[in[x] & 15];
      } else {
        std::uint32_t* o = out;
        for (int x = 0; x < source.w; ++x) {
          const std::uint32_t v = palette[in[x] & 15];
          for (int k = 0; k < scale; ++k) *o++ = v;
        }
      }
      for (int k = 1; k < scale; ++k) std::memcpy(target_row(ty + k), out, bytes);
    }
    return;
  }
  // Shrunk to fit a small window: every target pixel looks up the screen pixel it falls on.
  for (int ty = t.y; ty < t.y + t.h; ++ty) {
    const std::uint8_t* in = screen_row((ty - place.y) * kScreenHeight / place.h);
    std::uint32_t* out = target_row(ty);
    for (int tx = t.x; tx < t.x + t.w; ++tx) {
      *out++ = palette[in[(tx - place.x) * kScreenWidth / place.w] & 15];
    }
  }
}

}  // namespace tarvel
