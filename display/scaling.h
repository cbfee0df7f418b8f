// Scaling the screen for a window or a picture: which part of the picture changed since it was
// last shown, and the conversion of indexed pixels through a palette into 32-bit target pixels
// at the place display/placement.h chose (nearest pixels).
#pragma once

#include <array>
#include <cstdint>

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

// 32-bit window pixels for the 16 colour indices.
using WindowPalette = std::array<std::uint32_t, 16>;

// The bounding box of the pixels that differ between two screens of indices. With the rows' keys
// of both (RowKey, as composed pictures carry them), a row whose keys are the same holds the same
// pixels and is not compared.
PixelRect ChangedBox(const std::uint8_t* now, const std::uint8_t* before,
                     const std::uint64_t* rows_now = nullptr,
                     const std::uint64_t* rows_before = nullptr);

// The target pixels that show the screen rectangle source when the screen is at place.
PixelRect TargetRectOf(const PixelRect& place, const PixelRect& source);

// Paints target (32-bit pixels, pitch in bytes) inside the target rectangle that shows source:
// each target pixel takes the colour of the screen pixel it falls on.
void PaintScreenRect(const std::uint8_t* indices, const WindowPalette& palette,
                     const PixelRect& place, const PixelRect& source, std::uint8_t* target,
                     int pitch);

}  // namespace tarvel
