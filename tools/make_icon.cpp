// The program's icon: the sun over the wheeled diving tower, the stick figure on its plank, the
// grass and the pool, in the show's 16 colours on a rounded square of sky. Drawn with the show's
// own graphics services at a working size of 1024 px (in 256 px tiles, as the screen is only
// 640x480) and area-filtered down to each size (display/'s area cover), so every size is the same
// picture; record/'s PNG writer writes them.
//
//   make_icon --png-dir DIR        writes DIR/<N>x<N>/apps/tarvel.png for the theme's sizes
//   make_icon --window-table FILE  writes the window's 64x64 table (window_icon_data.cpp)
//   make_icon --ico FILE           writes the Windows program's icon (16 to 256 pixels)
//   make_icon --page-dir DIR       writes the page's DIR/icon-<N>.png (favicon, web app manifest)
//
// The window table is committed; run the second form by hand when the picture changes.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "display/filtered_scaling.h"
#include "machines/window/window_icon.h"
#include "platform/graphics/graphics.h"
#include "record/png_writer.h"

namespace tarvel {
namespace {

constexpr int kWork = 1024;
constexpr int kTile = 256;
// The picture is laid out on a grid of 64 x 64 units.
constexpr double kUnit = kWork / 64.0;
constexpr int kThemeSizes[] = {16, 22, 24, 32, 48, 64, 128, 256, 512};
// The page's: a favicon, and the two sizes an installed web app asks for.
constexpr int kPageSizes[] = {32, 192, 512};

// Working pixels, top row first: a palette index each, and whether it is inside the icon's shape.
struct Canvas {
  std::vector<std::uint8_t> index = std::vector<std::uint8_t>(std::size_t{kWork} * kWork);
  std::vector<std::uint8_t> inside = std::vector<std::uint8_t>(std::size_t{kWork} * kWork);
};

// Draws in grid units into the tile whose top-left working pixel is (ox, oy).
class Painter {
 public:
  Painter(int ox, int oy) : ox_(ox), oy_(oy) {}

  int X(double u) const { return static_cast<int>(std::lround(u * kUnit)) - ox_; }
  int Y(double u) const { return static_cast<int>(std::lround(u * kUnit)) - oy_; }
  static int Length(double u) { return static_cast<int>(std::lround(u * kUnit)); }

  // The rectangle from (x1, y1) up to, not including, (x2, y2).
  void Rect(double x1, double y1, double x2, double y2, int colour) const {
    SetFillStyle(SolidFill, colour);
    Bar(X(x1), Y(y1), X(x2) - 1, Y(y2) - 1);
  }

  void Disc(double x, double y, double r, int colour) const {
    SetColor(colour);
    SetFillStyle(SolidFill, colour);
    FillEllipse(X(x), Y(y), Length(r), Length(r));
  }

  void Oval(double x, double y, double rx, double ry, int colour) const {
    SetColor(colour);
    SetFillStyle(SolidFill, colour);
    FillEllipse(X(x), Y(y), Length(rx), Length(ry));
  }

  // A line `width` units wide with round ends: discs stamped along it.
  void Stroke(double x1, double y1, double x2, double y2, double width, int colour) const {
    const double length = std::hypot(x2 - x1, y2 - y1);
    const int steps = std::max(1, static_cast<int>(std::ceil(length * kUnit / 2)));
    for (int i = 0; i <= steps; ++i) {
      const double t = static_cast<double>(i) / steps;
      Disc(x1 + (x2 - x1) * t, y1 + (y2 - y1) * t, width / 2, colour);
    }
  }

  // The triangle, filled row by row with lines through the centres of the working pixels.
  void Triangle(double ax, double ay, double bx, double by, double cx, double cy,
                int colour) const {
    SetColor(colour);
    const double xs[3] = {ax * kUnit, bx * kUnit, cx * kUnit};
    const double ys[3] = {ay * kUnit, by * kUnit, cy * kUnit};
    for (int row = 0; row < kTile; ++row) {
      const double y = oy_ + row + 0.5;
      double left = kWork, right = -1;
      for (int e = 0; e < 3; ++e) {
        const double y1 = ys[e], y2 = ys[(e + 1) % 3];
        if ((y < y1) == (y < y2)) continue;
        const double x = xs[e] + (xs[(e + 1) % 3] - xs[e]) * (y - y1) / (y2 - y1);
        left = std::min(left, x);
        right = std::max(right, x);
      }
      const int from = static_cast<int>(std::ceil(left - 0.5));
      const int to = static_cast<int>(std::floor(right - 0.5));
      if (from <= to) Line(from - ox_, row, to - ox_, row);
    }
  }

 private:
  int ox_, oy_;
};

// The rounded square the picture is cut to.
void DrawShape(const Painter& p) {
  constexpr double kFrom = 2, kTo = 62, kRadius = 11;
  p.Rect(kFrom + kRadius, kFrom, kTo - kRadius, kTo, 15);
  p.Rect(kFrom, kFrom + kRadius, kTo, kTo - kRadius, 15);
  for (const double x : {kFrom + kRadius, kTo - kRadius}) {
    for (const double y : {kFrom + kRadius, kTo - kRadius}) p.Disc(x, y, kRadius, 15);
  }
}

// The stick figure standing, its feet on (x, y): the show's standing pose at `scale` units a
// pixel, with the strokes and the head made bolder so that they still show at small sizes.
void DrawFigure(const Painter& p, double x, double y, double scale, int colour) {
  const auto limb = [&](int dx1, int dy1, int dx2, int dy2) {
    p.Stroke(x + (dx1 - 10) * scale, y + (dy1 - 45) * scale, x + (dx2 - 10) * scale,
             y + (dy2 - 45) * scale, 1.3, colour);
  };
  p.Disc(x, y - 35 * scale, 5 * scale, colour);
  limb(10, 14, 10, 25);
  limb(10, 15, 5, 25);
  limb(10, 15, 15, 25);
  limb(10, 25, 15, 45);
  limb(10, 25, 5, 45);
}

// The picture, in the colours the show uses for each thing.
void DrawPicture(const Painter& p) {
  p.Rect(0, 0, 64, 64, 9);  // sky

  // The sun, yellow in its grey ring.
  p.Disc(21, 18, 10.6, 7);
  p.Disc(21, 18, 10, 14);

  // A cloud high on the right.
  p.Oval(43, 11, 5, 3.2, 15);
  p.Oval(48.5, 9, 5.5, 4.2, 15);
  p.Oval(54, 11, 4.5, 3, 15);

  // Grass with its light green edge, and the pool.
  p.Rect(0, 51, 64, 64, 2);
  p.Rect(0, 51, 64, 52, 10);
  p.Oval(50, 57.5, 11, 3.6, 10);
  p.Oval(50, 57.5, 10, 2.8, 1);

  // The tower: ramp, cart body and plank in brown, on two wheels.
  p.Triangle(4, 48, 15, 48, 15, 32, 6);
  p.Rect(15, 32, 36, 48, 6);
  p.Rect(36, 32, 57, 35, 6);
  for (const double x : {19.5, 31.5}) {
    p.Disc(x, 49, 3.6, 8);
    p.Disc(x, 49, 1.2, 7);
  }

  DrawFigure(p, 52, 32, 0.34, 13);
}

// Draws `draw` over the whole working area, tile by tile, and hands each pixel to `take`.
template <typename Draw, typename Take>
void Render(Draw draw, Take take) {
  for (int oy = 0; oy < kWork; oy += kTile) {
    for (int ox = 0; ox < kWork; ox += kTile) {
      ClearDevice();
      draw(Painter(ox, oy));
      const std::uint8_t* pixels = FramePixels();
      for (int y = 0; y < kTile; ++y) {
        for (int x = 0; x < kTile; ++x) {
          take(std::size_t(oy + y) * kWork + std::size_t(ox + x),
               pixels[std::size_t(y) * kScreenWidth + std::size_t(x)]);
        }
      }
    }
  }
}

Canvas DrawIcon() {
  ResetGraphics();
  SetScreenHooks(nullptr);
  InitGraph(VGA, VGAHi, "");
  Canvas canvas;
  Render(DrawPicture, [&](std::size_t at, std::uint8_t index) { canvas.index[at] = index; });
  Render(DrawShape, [&](std::size_t at, std::uint8_t index) { canvas.inside[at] = index != 0; });
  CloseGraph();
  return canvas;
}

// The picture at n x n, RGBA, rows top first: each pixel the area average of the working pixels
// it covers (colour over the inside ones only, so the cut edge takes no colour from outside).
// Integer arithmetic throughout, so the output is the same on every machine.
std::vector<std::uint8_t> Downsample(const Canvas& canvas, int n) {
  std::vector<AreaCover> spans;
  for (int i = 0; i < n; ++i) spans.push_back(CoverOf(i, n, kWork));
  std::vector<std::uint8_t> rgba(std::size_t(n) * std::size_t(n) * 4);
  for (int oy = 0; oy < n; ++oy) {
    const AreaCover& sy = spans[std::size_t(oy)];
    for (int ox = 0; ox < n; ++ox) {
      const AreaCover& sx = spans[std::size_t(ox)];
      std::int64_t r = 0, g = 0, b = 0, covered = 0;
      for (std::size_t dy = 0; dy < sy.lengths.size(); ++dy) {
        for (std::size_t dx = 0; dx < sx.lengths.size(); ++dx) {
          const std::size_t at =
              std::size_t(sy.first + int(dy)) * kWork + std::size_t(sx.first) + dx;
          if (!canvas.inside[at]) continue;
          const std::int64_t w = sy.lengths[dy] * sx.lengths[dx];
          const Rgb c = PaletteColor(canvas.index[at]);
          r += w * c.r;
          g += w * c.g;
          b += w * c.b;
          covered += w;
        }
      }
      std::uint8_t* out = &rgba[(std::size_t(oy) * std::size_t(n) + std::size_t(ox)) * 4];
      const std::int64_t whole = std::int64_t{kWork} * kWork;
      const std::int64_t alpha = (covered * 255 + whole / 2) / whole;
      if (alpha == 0) continue;  // fully transparent pixels stay 0, 0, 0, 0
      out[0] = static_cast<std::uint8_t>((r + covered / 2) / covered);
      out[1] = static_cast<std::uint8_t>((g + covered / 2) / covered);
      out[2] = static_cast<std::uint8_t>((b + covered / 2) / covered);
      out[3] = static_cast<std::uint8_t>(alpha);
    }
  }
  return rgba;
}

// The icon at n x n pixels as a PNG file.
bool WriteSizedPng(const Canvas& canvas, int n, const std::string& path) {
  std::string why;
  if (WriteRgbaPng(path, n, n, Downsample(canvas, n).data(), why)) return true;
  std::fprintf(stderr, "make_icon: can't write %s: %s\n", path.c_str(), why.c_str());
  return false;
}

bool WritePngs(const Canvas& canvas, const std::filesystem::path& dir) {
  for (const int n : kThemeSizes) {
    const std::string size = std::to_string(n) + "x" + std::to_string(n);
    const std::filesystem::path folder = dir / size / "apps";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
      std::fprintf(stderr, "make_icon: %s: %s\n", folder.c_str(), error.message().c_str());
      return false;
    }
    if (!WriteSizedPng(canvas, n, folder / "tarvel.png")) return false;
  }
  return true;
}

bool WritePagePngs(const Canvas& canvas, const std::filesystem::path& dir) {
  for (const int n : kPageSizes) {
    if (!WriteSizedPng(canvas, n, dir / ("icon-" + std::to_string(n) + ".png"))) return false;
  }
  return true;
}

bool WriteWindowTable(const Canvas& canvas, const std::string& path) {
  const std::vector<std::uint8_t> rgba = Downsample(canvas, kWindowIconSize);
  std::ofstream out(path, std::ios::binary);
  out << "// The window's icon: " << kWindowIconSize << "x" << kWindowIconSize
      << " pixels as 0xAARRGGBB, rows top first. Generated by\n"
         "// tools/make_icon (make_icon --window-table "
         "machines/window/window_icon_data.cpp), which draws\n"
         "// it with the graphics services; regenerate it rather than editing it.\n"
         "#include \"machines/window/window_icon.h\"\n"
         "\n"
         "namespace tarvel {\n"
         "\n"
         "// clang-format off\n"
         "const std::uint32_t kWindowIconPixels[kWindowIconSize * kWindowIconSize] = {\n";
  constexpr int kPerLine = 8;
  const std::size_t count = rgba.size() / 4;
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t* p = &rgba[i * 4];
    char word[16];
    std::snprintf(word, sizeof word, "0x%02x%02x%02x%02x,", p[3], p[0], p[1], p[2]);
    out << (i % kPerLine == 0 ? "    " : " ") << word;
    if (i % kPerLine == kPerLine - 1) out << "\n";
  }
  out << "};\n"
         "// clang-format on\n"
         "\n"
         "}  // namespace tarvel\n";
  out.close();
  if (!out) {
    std::fprintf(stderr, "make_icon: can't write %s\n", path.c_str());
    return false;
  }
  return true;
}

void PutLittleEndian(std::string& out, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
}

// A Windows icon file: its directory, then each size as a PNG (which Windows reads in icons
// since Vista), from the small sizes Explorer's lists use to the 256 of its large views.
bool WriteIco(const Canvas& canvas, const std::string& path) {
  constexpr int kSizes[] = {16, 24, 32, 48, 64, 128, 256};
  constexpr int kCount = sizeof kSizes / sizeof kSizes[0];
  std::string directory, images;
  PutLittleEndian(directory, 0, 2);  // reserved
  PutLittleEndian(directory, 1, 2);  // an icon
  PutLittleEndian(directory, kCount, 2);
  std::uint32_t offset = 6 + 16 * kCount;
  for (const int n : kSizes) {
    std::string png, why;
    if (!EncodeRgbaPng(n, n, Downsample(canvas, n).data(), png, why)) {
      std::fprintf(stderr, "make_icon: can't encode the %d px icon: %s\n", n, why.c_str());
      return false;
    }
    directory.push_back(static_cast<char>(n == 256 ? 0 : n));  // 0 stands for 256
    directory.push_back(static_cast<char>(n == 256 ? 0 : n));
    PutLittleEndian(directory, 0, 2);   // no palette, reserved
    PutLittleEndian(directory, 1, 2);   // colour planes
    PutLittleEndian(directory, 32, 2);  // bits per pixel
    PutLittleEndian(directory, static_cast<std::uint32_t>(png.size()), 4);
    PutLittleEndian(directory, offset, 4);
    offset += static_cast<std::uint32_t>(png.size());
    images += png;
  }
  std::ofstream out(path, std::ios::binary);
  out << directory << images;
  out.close();
  if (!out) {
    std::fprintf(stderr, "make_icon: can't write %s\n", path.c_str());
    return false;
  }
  return true;
}

}  // namespace
}  // namespace tarvel

int main(int argc, char** argv) {
  const std::string_view option = argc == 3 ? argv[1] : "";
  if (option != "--png-dir" && option != "--window-table" && option != "--ico" &&
      option != "--page-dir") {
    std::fprintf(stderr,
                 "usage: make_icon --png-dir DIR | --window-table FILE | --ico FILE | "
                 "--page-dir DIR\n");
    return 2;
  }
  const tarvel::Canvas canvas = tarvel::DrawIcon();
  const bool ok = option == "--png-dir"        ? tarvel::WritePngs(canvas, argv[2])
                  : option == "--window-table" ? tarvel::WriteWindowTable(canvas, argv[2])
                  : option == "--page-dir"     ? tarvel::WritePagePngs(canvas, argv[2])
                                               : tarvel::WriteIco(canvas, argv[2]);
  return ok ? 0 : 1;
}
