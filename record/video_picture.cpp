// The screen as a video picture, converted through 16-entry tables and scaled by display/'s
// whole-factor row scaler. A scene changes few rows between frames, so only those are converted
// again.
#include "record/video_picture.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "display/scaling.h"
#include "display/scan_composer.h"

namespace tarvel {
namespace {

std::uint8_t Clamp8(double v) {
  return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L));
}

// Row y of a plane.
std::uint8_t* PlaneRow(const PicturePlane& plane, int y) {
  return plane.data + static_cast<std::ptrdiff_t>(y) * plane.stride;
}

// Screen row r into the scale rows of one plane from r * scale down, through colours.
template <typename Pixel>
void ScaleRowInto(const std::uint8_t* pixels, int r, int scale,
                  const std::array<Pixel, 16>& colours, const PicturePlane& plane) {
  std::uint8_t* out = PlaneRow(plane, r * scale);
  ScaleRow(pixels + static_cast<std::ptrdiff_t>(r) * kScreenWidth, kScreenWidth, scale, colours,
           reinterpret_cast<Pixel*>(out));
  RepeatRow(out, plane.stride, scale, sizeof(Pixel) * kScreenWidth * static_cast<unsigned>(scale));
}

}  // namespace

Yuv ToYuv709(Rgb c) {
  const double r = c.r / 255.0, g = c.g / 255.0, b = c.b / 255.0;
  const double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
  return Yuv{Clamp8(16 + 219 * y), Clamp8(128 + 224 * (b - y) / 1.8556),
             Clamp8(128 + 224 * (r - y) / 1.5748)};
}

PictureConverter::PictureConverter(PictureFormat format, int scale)
    : format_(format), scale_(scale) {}

void PictureConverter::Convert(const std::uint8_t* pixels, const std::uint64_t* rows,
                               const ScreenPalette& palette, std::span<const PicturePlane> planes) {
  const bool all = last_rows_.empty() || std::memcmp(&palette, &palette_, sizeof palette) != 0;
  if (all) {
    palette_ = palette;
    for (std::size_t k = 0; k < 16; ++k) {
      yuv_[k] = ToYuv709(palette[k]);
      y_[k] = yuv_[k].y;
      r_[k] = palette[k].r;
      g_[k] = palette[k].g;
      b_[k] = palette[k].b;
    }
    // Bytes blue, green, red, unused, as FFmpeg's bgr0 has them in memory.
    bgr0_ = PackPalette(palette, std::endian::native == std::endian::little
                                     ? PixelLayout{16, 8, 0, 0}
                                     : PixelLayout{8, 16, 24, 0});
    ConvertRows(pixels, 0, kScreenHeight - 1, planes);
    last_.assign(pixels, pixels + kScreenPixels);
    last_rows_.assign(rows, rows + kScreenHeight);
    return;
  }
  // A row whose key stays is left without a look. One whose key changed is compared with what it
  // held: many rows are drawn again with the pixels they had (a bar over its own colour, text
  // written again), and comparing them is cheaper than converting them (a quarter of the
  // conversion's time over the whole show).
  auto row_changed = [&](int r) {
    const auto row = static_cast<std::size_t>(r);
    if (rows[row] == last_rows_[row] && rows[row] != ComposedScreen::kNotDrawn) return false;
    last_rows_[row] = rows[row];
    const std::size_t at = row * kScreenWidth;
    return std::memcmp(pixels + at, last_.data() + at, kScreenWidth) != 0;
  };
  int y = 0;
  while (y < kScreenHeight) {
    if (!row_changed(y)) {
      ++y;
      continue;
    }
    int end = y + 1;
    while (end < kScreenHeight && row_changed(end)) ++end;
    ConvertRows(pixels, y, end - 1, planes);
    const std::size_t at = static_cast<std::size_t>(y) * kScreenWidth;
    std::memcpy(last_.data() + at, pixels + at, static_cast<std::size_t>(end - y) * kScreenWidth);
    y = end;
  }
}

void PictureConverter::ConvertRows(const std::uint8_t* pixels, int first, int last,
                                   std::span<const PicturePlane> planes) const {
  switch (format_) {
    case PictureFormat::kYuv420:
      YuvRows(pixels, first, last, planes);
      break;
    case PictureFormat::kBgr0:
      BgrRows(pixels, first, last, planes[0]);
      break;
    case PictureFormat::kGbrp:
      GbrRows(pixels, first, last, planes);
      break;
  }
}

void PictureConverter::YuvRows(const std::uint8_t* pixels, int first, int last,
                               std::span<const PicturePlane> planes) const {
  const int s = scale_;
  for (int r = first; r <= last; ++r) ScaleRowInto(pixels, r, s, y_, planes[0]);
  // A chroma sample covers 2x2 picture pixels; with an even scale those show one screen pixel, so
  // the chroma is exact. With an odd scale it is the mean of the (up to four) pixels it covers.
  const int chroma_width = kScreenWidth * s / 2;
  for (int cy = first * s / 2; cy <= (last * s + s - 1) / 2; ++cy) {
    const std::uint8_t* a = pixels + static_cast<std::ptrdiff_t>(2 * cy / s) * kScreenWidth;
    const std::uint8_t* b = pixels + static_cast<std::ptrdiff_t>((2 * cy + 1) / s) * kScreenWidth;
    std::uint8_t* u = planes[1].data + static_cast<std::ptrdiff_t>(cy) * planes[1].stride;
    std::uint8_t* v = planes[2].data + static_cast<std::ptrdiff_t>(cy) * planes[2].stride;
    if (s % 2 == 0) {
      for (int cx = 0; cx < chroma_width; ++cx) {
        const Yuv& c = yuv_[a[2 * cx / s] & 15];
        u[cx] = c.u;
        v[cx] = c.v;
      }
      continue;
    }
    for (int cx = 0; cx < chroma_width; ++cx) {
      const int x0 = 2 * cx / s, x1 = (2 * cx + 1) / s;
      const Yuv& p = yuv_[a[x0] & 15];
      const Yuv& q = yuv_[a[x1] & 15];
      const Yuv& m = yuv_[b[x0] & 15];
      const Yuv& n = yuv_[b[x1] & 15];
      u[cx] = static_cast<std::uint8_t>((p.u + q.u + m.u + n.u + 2) / 4);
      v[cx] = static_cast<std::uint8_t>((p.v + q.v + m.v + n.v + 2) / 4);
    }
  }
}

void PictureConverter::BgrRows(const std::uint8_t* pixels, int first, int last,
                               const PicturePlane& plane) const {
  for (int r = first; r <= last; ++r) ScaleRowInto(pixels, r, scale_, bgr0_, plane);
}

void PictureConverter::GbrRows(const std::uint8_t* pixels, int first, int last,
                               std::span<const PicturePlane> planes) const {
  for (int r = first; r <= last; ++r) {
    ScaleRowInto(pixels, r, scale_, g_, planes[0]);
    ScaleRowInto(pixels, r, scale_, b_, planes[1]);
    ScaleRowInto(pixels, r, scale_, r_, planes[2]);
  }
}

}  // namespace tarvel
