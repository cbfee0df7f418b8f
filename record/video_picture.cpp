// The screen as a video picture, converted through a 16-entry table and scaled with nearest
// neighbours. A scene changes few rows between frames, so only those are converted again.
#include "record/video_picture.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tarvel {
namespace {

std::uint8_t Clamp8(double v) {
  return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L));
}

// Copies a row of a plane into the count - 1 rows below it.
void RepeatRow(const PicturePlane& plane, int row, int count, std::size_t bytes) {
  const std::uint8_t* src = plane.data + static_cast<std::ptrdiff_t>(row) * plane.stride;
  for (int k = 1; k < count; ++k)
    std::memcpy(plane.data + static_cast<std::ptrdiff_t>(row + k) * plane.stride, src, bytes);
}

// One row of one 8-bit channel, each screen pixel repeated scale times.
template <typename Channel>
void ScaleRow(const std::uint8_t* src, std::uint8_t* out, int scale, Channel channel) {
  if (scale == 1) {
    for (int x = 0; x < kScreenWidth; ++x) out[x] = channel(src[x]);
  } else if (scale == 2) {
    for (int x = 0; x < kScreenWidth; ++x) out[2 * x] = out[2 * x + 1] = channel(src[x]);
  } else {
    for (int x = 0; x < kScreenWidth; ++x) std::memset(out + x * scale, channel(src[x]), scale);
  }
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

void PictureConverter::Convert(const std::uint8_t* pixels, const ScreenPalette& palette,
                               std::span<const PicturePlane> planes) {
  const bool all = last_.empty() || std::memcmp(&palette, &palette_, sizeof palette) != 0;
  if (all) {
    palette_ = palette;
    for (std::size_t k = 0; k < 16; ++k) yuv_[k] = ToYuv709(palette[k]);
    ConvertRows(pixels, 0, kScreenHeight - 1, planes);
    last_.assign(pixels, pixels + kScreenPixels);
    return;
  }
  // Runs of changed rows, each converted once.
  int y = 0;
  while (y < kScreenHeight) {
    auto row_changed = [&](int r) {
      const std::size_t at = static_cast<std::size_t>(r) * kScreenWidth;
      return std::memcmp(pixels + at, last_.data() + at, kScreenWidth) != 0;
    };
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
  const auto width = static_cast<std::size_t>(kScreenWidth * s);
  for (int r = first; r <= last; ++r) {
    const std::uint8_t* src = pixels + static_cast<std::ptrdiff_t>(r) * kScreenWidth;
    ScaleRow(src, planes[0].data + static_cast<std::ptrdiff_t>(r * s) * planes[0].stride, s,
             [&](std::uint8_t p) { return yuv_[p & 15].y; });
    RepeatRow(planes[0], r * s, s, width);
  }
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
  const int s = scale_;
  std::uint8_t bgr0[16][4];
  for (std::size_t k = 0; k < 16; ++k) {
    bgr0[k][0] = palette_[k].b;
    bgr0[k][1] = palette_[k].g;
    bgr0[k][2] = palette_[k].r;
    bgr0[k][3] = 0;
  }
  for (int r = first; r <= last; ++r) {
    const std::uint8_t* src = pixels + static_cast<std::ptrdiff_t>(r) * kScreenWidth;
    std::uint8_t* out = plane.data + static_cast<std::ptrdiff_t>(r * s) * plane.stride;
    for (int x = 0; x < kScreenWidth; ++x) {
      for (int k = 0; k < s; ++k) std::memcpy(out + 4 * (x * s + k), bgr0[src[x] & 15], 4);
    }
    RepeatRow(plane, r * s, s, static_cast<std::size_t>(4 * kScreenWidth * s));
  }
}

void PictureConverter::GbrRows(const std::uint8_t* pixels, int first, int last,
                               std::span<const PicturePlane> planes) const {
  const int s = scale_;
  const auto width = static_cast<std::size_t>(kScreenWidth * s);
  for (int r = first; r <= last; ++r) {
    const std::uint8_t* src = pixels + static_cast<std::ptrdiff_t>(r) * kScreenWidth;
    const int row = r * s;
    ScaleRow(src, planes[0].data + static_cast<std::ptrdiff_t>(row) * planes[0].stride, s,
             [&](std::uint8_t p) { return palette_[p & 15].g; });
    ScaleRow(src, planes[1].data + static_cast<std::ptrdiff_t>(row) * planes[1].stride, s,
             [&](std::uint8_t p) { return palette_[p & 15].b; });
    ScaleRow(src, planes[2].data + static_cast<std::ptrdiff_t>(row) * planes[2].stride, s,
             [&](std::uint8_t p) { return palette_[p & 15].r; });
    for (int k = 0; k < 3; ++k) RepeatRow(planes[static_cast<std::size_t>(k)], row, s, width);
  }
}

}  // namespace tarvel
