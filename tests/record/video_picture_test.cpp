// The screen as a video picture: every format and scale against a plain per-pixel reading of the
// same rule, after a first picture and after a change of a few rows and of the background; and the
// progress bar's text.
#include "record/video_picture.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "display/scan_composer.h"
#include "record/progress_bar.h"

namespace tarvel {
namespace {

ScreenPalette TestPalette() {
  ScreenPalette p;
  for (int k = 0; k < 16; ++k) {
    p[static_cast<std::size_t>(k)] =
        Rgb{static_cast<std::uint8_t>(k * 17), static_cast<std::uint8_t>(255 - k * 13),
            static_cast<std::uint8_t>((k * 71) % 256)};
  }
  return p;
}

std::vector<std::uint8_t> Pattern(unsigned seed) {
  std::vector<std::uint8_t> px(kScreenPixels);
  std::uint32_t r = seed;
  for (auto& p : px) {
    r = r * 1103515245u + 12345u;
    p = static_cast<std::uint8_t>((r >> 16) & 15);
  }
  return px;
}

// Picture planes in a buffer, with strides wider than the rows (as FFmpeg's are).
struct Planes {
  Planes(PictureFormat format, int scale) {
    const int w = kScreenWidth * scale, h = kScreenHeight * scale;
    auto add = [&](int width_bytes, int rows) {
      const int stride = width_bytes + 32;
      buffers.emplace_back(static_cast<std::size_t>(stride * rows), 0xAA);
      planes.push_back(PicturePlane{buffers.back().data(), stride});
    };
    buffers.reserve(3);
    if (format == PictureFormat::kYuv420) {
      add(w, h);
      add(w / 2, h / 2);
      add(w / 2, h / 2);
    } else if (format == PictureFormat::kBgr0) {
      add(4 * w, h);
    } else {
      for (int k = 0; k < 3; ++k) add(w, h);
    }
  }
  std::uint8_t At(int plane, int x, int y) const {
    const PicturePlane& p = planes[static_cast<std::size_t>(plane)];
    return p.data[static_cast<std::ptrdiff_t>(y) * p.stride + x];
  }
  std::vector<std::vector<std::uint8_t>> buffers;
  std::vector<PicturePlane> planes;
};

// Checks every sample of the picture against the screen pixel it shows.
void ExpectPicture(const Planes& out, PictureFormat format, int scale,
                   const std::vector<std::uint8_t>& px, const ScreenPalette& pal) {
  auto index = [&](int x, int y) {  // picture pixel -> screen pixel's colour index
    return px[static_cast<std::size_t>(y / scale) * kScreenWidth +
              static_cast<std::size_t>(x / scale)];
  };
  auto colour = [&](int x, int y) { return pal[index(x, y)]; };
  std::array<Yuv, 16> yuv;
  for (std::size_t k = 0; k < 16; ++k) yuv[k] = ToYuv709(pal[k]);
  const int w = kScreenWidth * scale, h = kScreenHeight * scale;
  int bad = 0;
  for (int y = 0; y < h && bad < 5; ++y) {
    for (int x = 0; x < w && bad < 5; ++x) {
      const Rgb c = colour(x, y);
      if (format == PictureFormat::kBgr0) {
        const int o = 4 * x;
        if (out.At(0, o, y) != c.b || out.At(0, o + 1, y) != c.g || out.At(0, o + 2, y) != c.r ||
            out.At(0, o + 3, y) != 0)
          ++bad, ADD_FAILURE() << "bgr0 at " << x << "," << y;
      } else if (format == PictureFormat::kGbrp) {
        if (out.At(0, x, y) != c.g || out.At(1, x, y) != c.b || out.At(2, x, y) != c.r)
          ++bad, ADD_FAILURE() << "gbrp at " << x << "," << y;
      } else {
        if (out.At(0, x, y) != yuv[index(x, y)].y) ++bad, ADD_FAILURE() << "Y at " << x << "," << y;
        if (x % 2 == 0 && y % 2 == 0) {
          int u = 0, v = 0;
          for (int dy = 0; dy < 2; ++dy) {
            for (int dx = 0; dx < 2; ++dx) {
              u += yuv[index(x + dx, y + dy)].u;
              v += yuv[index(x + dx, y + dy)].v;
            }
          }
          if (out.At(1, x / 2, y / 2) != (u + 2) / 4 || out.At(2, x / 2, y / 2) != (v + 2) / 4)
            ++bad, ADD_FAILURE() << "chroma at " << x << "," << y;
        }
      }
    }
  }
}

struct Case {
  PictureFormat format;
  int scale;
};

TEST(PictureConverter, MatchesTheScreenAfterAFirstPictureAChangeAndANewBackground) {
  for (const Case c : {Case{PictureFormat::kYuv420, 1}, Case{PictureFormat::kYuv420, 2},
                       Case{PictureFormat::kYuv420, 3}, Case{PictureFormat::kBgr0, 1},
                       Case{PictureFormat::kBgr0, 2}, Case{PictureFormat::kGbrp, 3}}) {
    SCOPED_TRACE(testing::Message()
                 << "format " << static_cast<int>(c.format) << " scale " << c.scale);
    PictureConverter conv(c.format, c.scale);
    ASSERT_EQ(conv.width(), kScreenWidth * c.scale);
    ASSERT_EQ(conv.height(), kScreenHeight * c.scale);
    Planes out(c.format, c.scale);
    ScreenPalette pal = TestPalette();
    std::vector<std::uint8_t> px = Pattern(1);
    std::vector<std::uint64_t> rows(kScreenHeight, 1);
    conv.Convert(px.data(), rows.data(), pal, out.planes);
    ExpectPicture(out, c.format, c.scale, px, pal);

    // A few scattered rows change, and their keys with them: among them the first and the last,
    // and an odd and even pair (the odd scales share chroma rows between screen rows); row 300 is
    // not known (kNotDrawn on both calls) and is converted though its key stays.
    const std::vector<std::uint8_t> other = Pattern(2);
    rows[300] = ComposedScreen::kNotDrawn;
    conv.Convert(px.data(), rows.data(), pal, out.planes);
    for (int row : {0, 7, 8, 200, 201, 202, 300, 479}) {
      for (int x = 0; x < kScreenWidth; x += 3) {
        const std::size_t at = static_cast<std::size_t>(row) * kScreenWidth + x;
        px[at] = other[at];
      }
      if (row != 300) rows[static_cast<std::size_t>(row)] = 2;
    }
    conv.Convert(px.data(), rows.data(), pal, out.planes);
    ExpectPicture(out, c.format, c.scale, px, pal);

    // A new background colour changes index 0 everywhere it shows, the rows' keys the same.
    pal[0] = Rgb{250, 10, 120};
    conv.Convert(px.data(), rows.data(), pal, out.planes);
    ExpectPicture(out, c.format, c.scale, px, pal);
  }
}

TEST(PictureConverter, Bt709LimitedRange) {
  EXPECT_EQ(ToYuv709(Rgb{0, 0, 0}).y, 16);
  EXPECT_EQ(ToYuv709(Rgb{255, 255, 255}).y, 235);
  EXPECT_EQ(ToYuv709(Rgb{255, 255, 255}).u, 128);
  EXPECT_EQ(ToYuv709(Rgb{0, 0, 255}).u, 240);  // the extremes of the chroma range
  EXPECT_EQ(ToYuv709(Rgb{255, 0, 0}).v, 240);
  EXPECT_EQ(ToYuv709(Rgb{0, 255, 255}).v, 16);
}

TEST(ProgressLine, ShowsShowTimePercentAndTimeLeft) {
  EXPECT_EQ(ProgressLine(60000, 240000, 6.0),
            "recording  60.0 s / 240.0 s  [#####...............]   25%  18 s left");
  // No estimate before there is a pace to go by.
  EXPECT_EQ(ProgressLine(0, 255725, 0.0).find("left"), std::string::npos);
  // A run past the expected whole (or ended early and shown as done) shows itself as whole.
  EXPECT_EQ(ProgressLine(300000, 255725, 20.0),
            "recording 300.0 s / 300.0 s  [####################]  100%");
}

// At any width the line leaves the terminal's last column free, so it never wraps (a wrapped
// line leaves a copy of itself at every redraw); narrower, it gives up its parts in turn.
TEST(ProgressLine, FitsTheTerminalsWidth) {
  const struct {
    std::uint64_t done_ms;
    double elapsed;
  } states[] = {{0, 0.0}, {60000, 6.0}, {255724, 0.6}, {1000, 3000.0}, {255725, 9.0}};
  for (const auto& state : states) {
    for (int columns = 1; columns <= 120; ++columns) {
      const std::string line = ProgressLine(state.done_ms, 255725, state.elapsed, columns);
      SCOPED_TRACE(std::to_string(columns) + " columns: " + line);
      if (columns < 20) {
        EXPECT_EQ(line, std::to_string(state.done_ms * 100 / 255725) + "%");
      } else {
        EXPECT_LT(line.size(), static_cast<std::size_t>(columns));
        EXPECT_NE(line.find('%'), std::string::npos);
      }
    }
  }
  const std::pair<int, const char*> narrowed[] = {
      {62, "recording  60.0 s / 240.0 s  [###..........]   25%  18 s left"},
      {54, "recording  60.0 s / 240.0 s  [#....]   25%  18 s left"},
      {53, "recording  60.0 s / 240.0 s   25%  18 s left"},
      {44, "recording  60.0 s / 240.0 s   25%"},
      {33, "25%  18 s left"},
      {20, "25%  18 s left"},
      {19, "25%"},
  };
  for (const auto& [columns, line] : narrowed)
    EXPECT_EQ(ProgressLine(60000, 240000, 6.0, columns), line) << columns;
}

}  // namespace
}  // namespace tarvel
