// The one scaler's common parts, for a window, a picture or a video frame: which part of the
// picture changed since it was last shown, the one packing of the 16 colours into 32-bit target
// pixels, the whole-factor row scaler (nearest pixels, any pixel size), and the painting of
// indexed pixels at a whole factor into 32-bit target pixels at the place display/placement.h
// chose. The filters (the sharp fill, the area filter below 1x) are display/filtered_scaling.h.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/graphics/graphics.h"

namespace tarvel {

// A rectangle of pixels; empty when w or h is 0.
struct PixelRect {
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;
  bool Empty() const { return w <= 0 || h <= 0; }
  friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// Where the channels of a 32-bit target pixel sit and how many low bits of each 8-bit channel it
// drops (as SDL_MapRGB places them); the alpha bits are set as given. The default is ARGB8888.
struct PixelLayout {
  int r_shift = 16;
  int g_shift = 8;
  int b_shift = 0;
  std::uint32_t alpha = 0xff000000u;
  int r_loss = 0;
  int g_loss = 0;
  int b_loss = 0;
};

// The 32-bit target pixel of a colour's channels.
constexpr std::uint32_t PackColour(std::uint32_t r, std::uint32_t g, std::uint32_t b,
                                   const PixelLayout& layout) {
  return layout.alpha | ((r >> layout.r_loss) << layout.r_shift) |
         ((g >> layout.g_loss) << layout.g_shift) | ((b >> layout.b_loss) << layout.b_shift);
}

// 32-bit target pixels for the 16 colour indices.
using PackedPalette = std::array<std::uint32_t, 16>;
PackedPalette PackPalette(const ScreenPalette& colours, const PixelLayout& layout);

// One row of count screen pixels (indices, of which the low four bits count) at a whole factor:
// each becomes scale copies of its colour. Pixel is a packed pixel or one 8-bit channel.
template <typename Pixel>
void ScaleRow(const std::uint8_t* indices, int count, int scale,
              const std::array<Pixel, 16>& colours, Pixel* out) {
  if (scale == 1) {
    for (int x = 0; x < count; ++x) out[x] = colours[indices[x] & 15];
  } else if (scale == 2) {
    for (int x = 0; x < count; ++x) out[2 * x] = out[2 * x + 1] = colours[indices[x] & 15];
  } else {
    for (int x = 0; x < count; ++x) {
      std::fill_n(out + static_cast<std::ptrdiff_t>(x) * scale, scale, colours[indices[x] & 15]);
    }
  }
}

// Copies bytes of the row at first into the count - 1 rows below it, pitch bytes apart.
void RepeatRow(std::uint8_t* first, std::ptrdiff_t pitch, int count, std::size_t bytes);

// The bounding box of the pixels that differ between two screens of indices. With the rows' keys
// of both (RowKey, as composed pictures carry them), a row whose keys are the same holds the same
// pixels and is not compared.
PixelRect ChangedBox(const std::uint8_t* now, const std::uint8_t* before,
                     const std::uint64_t* rows_now = nullptr,
                     const std::uint64_t* rows_before = nullptr);

// The target pixels that show the screen rectangle source when the screen is at place, a whole
// factor of the screen's size (Filter::kNearest).
PixelRect TargetRectOf(const PixelRect& place, const PixelRect& source);

// Paints target (32-bit pixels, pitch in bytes) inside the target rectangle that shows source at
// place, a whole factor of the screen's size: each screen pixel becomes a square of its colour.
void PaintScreenRect(const std::uint8_t* indices, const PackedPalette& palette,
                     const PixelRect& place, const PixelRect& source, std::uint8_t* target,
                     int pitch);

}  // namespace tarvel
