// The screen as a video picture: the displayed colours of the 640x480 framebuffer, scaled by a
// whole factor with nearest neighbours (display/scaling.h), written into the planes an encoder
// takes. Pure code over the framebuffer's indices and the 16 displayed colours; nothing of FFmpeg.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/graphics/graphics.h"

namespace tarvel {

enum class PictureFormat {
  kYuv420,  // planes Y, U, V: BT.709, limited range, chroma at half width and height
  kBgr0,    // one plane of 4 bytes a pixel: blue, green, red, unused
  kGbrp,    // planes G, B, R
};

// Planes of a picture in format f.
inline int PlaneCount(PictureFormat f) {
  return f == PictureFormat::kBgr0 ? 1 : 3;
}

struct PicturePlane {
  std::uint8_t* data;
  int stride;  // bytes from one row to the next
};

// BT.709 limited-range Y, Cb, Cr of a colour, rounded.
struct Yuv {
  std::uint8_t y, u, v;
};
Yuv ToYuv709(Rgb c);

class PictureConverter {
 public:
  PictureConverter(PictureFormat format, int scale);

  int width() const { return kScreenWidth * scale_; }
  int height() const { return kScreenHeight * scale_; }
  int plane_count() const { return PlaneCount(format_); }

  // Writes the picture of pixels (kScreenPixels indices) in palette into planes. rows holds a key
  // for each screen row (FrameRowVersions, or a composed picture's RowKeys): a row whose key is the
  // one it had at the last call holds the pixels it held then (ComposedScreen::kNotDrawn: not
  // known). Between calls the planes must keep what the last call wrote: only the rows whose keys
  // and pixels changed are written again.
  void Convert(const std::uint8_t* pixels, const std::uint64_t* rows, const ScreenPalette& palette,
               std::span<const PicturePlane> planes);

 private:
  void ConvertRows(const std::uint8_t* pixels, int first, int last,
                   std::span<const PicturePlane> planes) const;
  void YuvRows(const std::uint8_t* pixels, int first, int last,
               std::span<const PicturePlane> planes) const;
  void BgrRows(const std::uint8_t* pixels, int first, int last, const PicturePlane& plane) const;
  void GbrRows(const std::uint8_t* pixels, int first, int last,
               std::span<const PicturePlane> planes) const;

  PictureFormat format_;
  int scale_;
  ScreenPalette palette_{};
  std::array<Yuv, 16> yuv_{};
  // The palette's tables: luma, each channel, and bgr0's packed pixels.
  std::array<std::uint8_t, 16> y_{}, r_{}, g_{}, b_{};
  std::array<std::uint32_t, 16> bgr0_{};
  std::vector<std::uint8_t> last_;        // the screen of the last call; empty before the first
  std::vector<std::uint64_t> last_rows_;  // the rows' keys at the last call
};

}  // namespace tarvel
