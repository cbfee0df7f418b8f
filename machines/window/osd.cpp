// The on-screen display's bar and help panel, drawn with the 8x8 font. Depends on display/'s
// rectangles and packing, platform/graphics/font8x8.h and player/controls.h.
#include "machines/window/osd.h"

#include <algorithm>
#include <cstdio>

#include "platform/graphics/font8x8.h"
#include "player/controls.h"

namespace tarvel {
namespace {

// The alpha is ORed in unmasked, so rgb must leave its top byte clear: Argb(176, 0x101018) is
// 0xb0101018.
constexpr std::uint32_t Argb(std::uint32_t a, std::uint32_t rgb) {
  return (a << 24) | rgb;
}

constexpr std::uint32_t kShade = Argb(176, 0x000000);
constexpr std::uint32_t kPanel = Argb(236, 0x101018);
constexpr std::uint32_t kText = Argb(255, 0xffffff);
constexpr std::uint32_t kDim = Argb(255, 0xb0b0b0);
constexpr std::uint32_t kTrack = Argb(255, 0x606060);
constexpr std::uint32_t kPlayed = Argb(255, 0xffc040);

// Columns of text the bar and the panel keep room for across the picture: the whole factor of
// the font is the largest that still gives them.
constexpr int kColumns = 64;

// Draws into one image in coordinates of its own: (0, 0) is the image's corner, wherever at puts
// it in the window. Drawing replaces pixels, alpha included, and mixes nothing; a text pixel of
// alpha 255 drawn on the shade of 176 therefore ends up opaque in the window.
class Canvas {
 public:
  Canvas(PixelRect at, std::uint32_t fill)
      : image_{at, std::vector<std::uint32_t>(
                       static_cast<std::size_t>(at.w) * static_cast<std::size_t>(at.h), fill)} {}

  // The rectangle is clipped to the image first; a width that clipping takes below zero fills
  // nothing.
  void Fill(int x, int y, int w, int h, std::uint32_t argb) {
    const int x0 = std::max(x, 0), y0 = std::max(y, 0);
    const int x1 = std::min(x + w, image_.at.w), y1 = std::min(y + h, image_.at.h);
    for (int row = y0; row < y1; ++row) {
      std::fill_n(image_.argb.begin() + row * image_.at.w + x0, std::max(0, x1 - x0), argb);
    }
  }

  // text at (x, y) in the font scaled by g; returns the width drawn.
  int Text(int x, int y, std::string_view text, int g, std::uint32_t argb) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      // char may be signed: without the cast a byte above 127 would turn into a negative glyph
      // number.
      const std::uint8_t* glyph = Font8x8Glyph(static_cast<std::uint8_t>(text[i]));
      const int gx = x + static_cast<int>(i) * 8 * g;
      for (int row = 0; row < 8; ++row) {
        for (int col = 0; col < 8; ++col) {
          // The top bit of a glyph's row is its leftmost pixel; a set bit becomes a g x g block
          // and a clear one leaves the background.
          if ((glyph[row] & (0x80 >> col)) != 0) Fill(gx + col * g, y + row * g, g, g, argb);
        }
      }
    }
    return static_cast<int>(text.size()) * 8 * g;
  }

  // Moves the pixels out, so this is the last call on a canvas.
  OsdImage Take() { return std::move(image_); }

 private:
  OsdImage image_;
};

// The division rounds down to a whole factor: a picture 1280 wide gives 1280 / 512 = 2, one 1920
// wide gives 3, and one under 512 still gets 1.
int TextScale(const PixelRect& picture) {
  return std::max(1, picture.w / (kColumns * 8));
}

// %g drops trailing zeros, so a speed of 1.0 reads "1x" and 0.5 reads "0.5x"; a whole state is
// "playing  1x  volume 100%".
std::string StateText(const OsdBar& bar) {
  char speed[16];
  std::snprintf(speed, sizeof speed, "%gx", bar.speed);
  std::string state = bar.paused ? "paused" : "playing";
  state += "  ";
  state += speed;
  state += bar.muted ? "  muted" : "  volume " + std::to_string(bar.volume) + "%";
  return state;
}

OsdImage DrawBar(const OsdBar& bar, const PixelRect& picture) {
  const int g = TextScale(picture);
  const int pad = 5 * g;
  // Two text rows of 8 and a line of 3 with four pads of 5 come to 39 * g, 78 pixels at a factor
  // of 2. The y positions below add up the same parts, so change them together.
  const int height = pad + 8 * g + pad + 3 * g + pad + 8 * g + pad;
  Canvas c(PixelRect{picture.x, picture.y + picture.h - height, picture.w, height}, kShade);
  const int left = 2 * pad;
  const int right = picture.w - 2 * pad;
  const std::string times =
      OsdClock(bar.elapsed_ms) + (bar.total_ms != 0 ? " / " + OsdClock(bar.total_ms) : "");
  c.Text(left, pad, bar.chapter, g, kText);
  // The font has a fixed width, so the text's length alone says where it must start to end at
  // right.
  c.Text(right - static_cast<int>(times.size()) * 8 * g, pad, times, g, kText);
  const int line_y = pad + 8 * g + pad;
  if (bar.total_ms != 0 && right > left) {
    // Maps a time to a column. Clamping keeps a time past the end at right, and the doubles keep
    // the product from overflowing: with left 20 and right 1260, half the total lands on 20 + 620
    // = 640.
    const auto x_of = [&](std::uint64_t t) {
      const std::uint64_t clamped = std::min(t, bar.total_ms);
      return left +
             static_cast<int>(static_cast<double>(right - left) * static_cast<double>(clamped) /
                              static_cast<double>(bar.total_ms));
    };
    c.Fill(left, line_y, right - left, 3 * g, kTrack);
    c.Fill(left, line_y, x_of(bar.elapsed_ms) - left, 3 * g, kPlayed);
    for (const std::uint64_t start : bar.chapter_starts) {
      c.Fill(x_of(start), line_y - 2 * g, g, 7 * g, kText);
    }
    // Drawn after the ticks, so the position marker stays visible where it meets one.
    c.Fill(x_of(bar.elapsed_ms) - g, line_y - 3 * g, 3 * g, 9 * g, kPlayed);
  }
  c.Text(left, line_y + 3 * g + pad, StateText(bar), g, kDim);
  return c.Take();
}

// Measures the widest keys and the widest description first, so both columns line up, then picks a
// factor at which the panel fits the picture.
OsdImage DrawHelp(const PixelRect& picture) {
  std::size_t keys = 0;
  std::size_t does = 0;
  for (const ControlHelp& line : ControlHelpLines()) {
    keys = std::max(keys, line.keys.size());
    does = std::max(does, line.does.size());
  }
  const int columns = static_cast<int>(keys + 3 + does);
  const int lines = static_cast<int>(ControlHelpLines().size()) + 2;  // the title and a gap
  int g = TextScale(picture);
  // One character cell of margin at both sides, and 12 font pixels a line: 8 of glyph and 4 of
  // gap.
  const auto width = [&](int s) { return columns * 8 * s + 2 * 8 * s; };
  const auto height = [&](int s) { return lines * 12 * s + 2 * 6 * s; };
  while (g > 1 && (width(g) > picture.w || height(g) > picture.h)) --g;
  // At factor 1 the panel may still be too large; it is then cut to the picture, and Canvas clips
  // the text that sticks out.
  const int w = std::min(width(g), picture.w);
  const int h = std::min(height(g), picture.h);
  Canvas c(PixelRect{picture.x + (picture.w - w) / 2, picture.y + (picture.h - h) / 2, w, h},
           kPanel);
  const int x = 8 * g;
  // The margin of 6, then 2 more to centre an 8-high glyph in its 12-high line.
  int y = 6 * g + 2 * g;
  c.Text(x, y, "Keys (any key closes)", g, kPlayed);
  y += 2 * 12 * g;
  for (const ControlHelp& line : ControlHelpLines()) {
    c.Text(x, y, line.keys, g, kText);
    c.Text(x + static_cast<int>(keys + 3) * 8 * g, y, line.does, g, kDim);
    y += 12 * g;
  }
  return c.Take();
}

}  // namespace

// The help panel comes last so that it lies over the bar where they overlap.
std::vector<OsdImage> DrawOsd(const OsdView& view, const PixelRect& picture) {
  std::vector<OsdImage> images;
  if (picture.Empty()) return images;
  if (view.bar_shown) images.push_back(DrawBar(view.bar, picture));
  if (view.help_shown) images.push_back(DrawHelp(picture));
  return images;
}

void BlendOsdImage(const OsdImage& image, std::uint8_t* pixels, int pitch, int w, int h,
                   const PixelLayout& layout) {
  const int x0 = std::max(image.at.x, 0), y0 = std::max(image.at.y, 0);
  const int x1 = std::min(image.at.x + image.at.w, w), y1 = std::min(image.at.y + image.at.h, h);
  // The 127 rounds to the nearest value instead of down. Black at alpha 176 over white gives (255
  // * 79 + 127) / 255 = 79.
  const auto mix = [](std::uint32_t over, std::uint32_t under, std::uint32_t a) {
    return (over * a + under * (255 - a) + 127) / 255;
  };
  for (int y = y0; y < y1; ++y) {
    // pitch is in bytes, so the row is found before the cast to 32-bit pixels.
    auto* row = reinterpret_cast<std::uint32_t*>(pixels + static_cast<std::ptrdiff_t>(y) * pitch);
    const std::uint32_t* src =
        image.argb.data() + static_cast<std::size_t>(y - image.at.y) * image.at.w - image.at.x;
    for (int x = x0; x < x1; ++x) {
      const std::uint32_t s = src[x];
      const std::uint32_t a = s >> 24;
      const std::uint32_t d = row[x];
      // The loss shift widens a channel of fewer than 8 bits to the 8-bit scale that mix works in;
      // PackColour takes the result back to the target's layout.
      const std::uint32_t r =
          mix((s >> 16) & 0xff, ((d >> layout.r_shift) << layout.r_loss) & 0xff, a);
      const std::uint32_t gr =
          mix((s >> 8) & 0xff, ((d >> layout.g_shift) << layout.g_loss) & 0xff, a);
      const std::uint32_t b = mix(s & 0xff, ((d >> layout.b_shift) << layout.b_loss) & 0xff, a);
      row[x] = PackColour(r, gr, b, layout);
    }
  }
}

// Each part is cut, not rounded, so the clock doesn't run ahead: 83450 ms gives 1, 23 and 4, shown
// as 1:23.4.
std::string OsdClock(std::uint64_t t_ms) {
  char text[32];
  std::snprintf(text, sizeof text, "%llu:%02llu.%llu",
                static_cast<unsigned long long>(t_ms / 60000),
                static_cast<unsigned long long>(t_ms / 1000 % 60),
                static_cast<unsigned long long>(t_ms / 100 % 10));
  return text;
}

}  // namespace tarvel
