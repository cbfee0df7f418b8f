// Text of the graphics services: the 8x8 bitmap font 0, the stroked font 9, its embedded blob
// and its registration, and the pixels kept of stroked texts drawn before. Builds on the plotting
// helpers of graphics_internal.h.
#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/graphics/blob.h"
#include "platform/graphics/font8x8.h"
#include "platform/graphics/graphics_internal.h"
#include "platform/graphics/stroke_font.h"

namespace tarvel {
namespace {

constexpr std::string_view kFontBlobKind = "FONT";

// The stroked font as registered from its blob; the built-in table until then.
struct RegisteredFont {
  std::vector<StrokeGlyph> glyphs;
  std::vector<StrokePoint> points;
};

RegisteredFont& Registered() {
  static RegisteredFont font;
  return font;
}

StrokeFont ActiveStrokeFont() {
  const RegisteredFont& r = Registered();
  if (detail::State().font_registered && r.glyphs.size() == kStrokeGlyphCount)
    return {r.glyphs, r.points};
  return BuiltinStrokeFont();
}

// --- Font 0 ----------------------------------------------------------------------------------

// Size 0 draws like size 1; the largest cell is 80x80.
int BitmapScale(int size) {
  return size < 1 ? 1 : (size > 10 ? 10 : size);
}

void DrawBitmapText(int x, int y, std::string_view text, std::uint8_t colour, int n) {
  const int cell = 8 * n;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const int cx = x + static_cast<int>(i) * cell;
    // A character that would not lie wholly on the screen is left out altogether.
    if (cx < 0 || y < 0 || cx + cell > kScreenWidth || y + cell > kScreenHeight) continue;
    const std::uint8_t* rows = Font8x8Glyph(static_cast<std::uint8_t>(text[i]));
    for (int row = 0; row < 8; ++row) {
      for (int col = 0; col < 8; ++col) {
        if ((rows[row] & (0x80u >> col)) == 0) continue;
        for (int dy = 0; dy < n; ++dy)
          for (int dx = 0; dx < n; ++dx)
            detail::PlotChecked(cx + col * n + dx, y + row * n + dy, colour);
      }
    }
  }
}

// --- Font 9 ----------------------------------------------------------------------------------

// A text size as the ratio pixels : font units.
struct StrokeScale {
  int num;
  int den;
};

// Sizes 1, 4, 5, 6 and 8 are the ones the show uses; the others fill the gaps. Size 0 draws like
// size 1 and sizes above 10 like 10.
StrokeScale StrokeScaleFor(int size) {
  constexpr StrokeScale kScales[] = {{3, 5}, {3, 5}, {2, 3}, {3, 4}, {1, 1}, {4, 3},
                                     {5, 3}, {2, 1}, {5, 2}, {3, 1}, {4, 1}};
  const int i = size < 0 ? 0 : (size > 10 ? 10 : size);
  const StrokeScale s = kScales[i];
  return {s.num, s.den * kStrokeUnitsPerPixel};
}

// Font units to pixels, rounding down for either sign, so a text drawn twice at the same place
// sets exactly the same pixels (the show erases texts by drawing them again).
int ToPixels(int units, StrokeScale s) {
  const long long v = static_cast<long long>(units) * s.num;
  long long q = v / s.den;
  if (v % s.den != 0 && v < 0) --q;
  return static_cast<int>(q);
}

const StrokeGlyph* GlyphFor(const StrokeFont& font, char c) {
  const int code = static_cast<unsigned char>(c);
  // Codes outside the table take the place of a space.
  const int index =
      (code < kStrokeFirstCode || code > kStrokeLastCode) ? 0 : code - kStrokeFirstCode;
  return &font.glyphs[static_cast<std::size_t>(index)];
}

int StrokeAdvanceUnits(const StrokeFont& font, std::string_view text) {
  int units = 0;
  for (char c : text) units += GlyphFor(font, c)->advance;
  return units;
}

// Calls line(x1, y1, x2, y2) for every stroke of the text at (x, y), a dot as a stroke from a
// point to itself.
template <typename Line>
void ForEachStroke(int x, int y, std::string_view text, StrokeScale s, Line&& line) {
  const StrokeFont font = ActiveStrokeFont();
  int pen = 0;
  for (char c : text) {
    const StrokeGlyph& g = *GlyphFor(font, c);
    const StrokePoint* pts = font.points.data() + g.first_point;
    bool have_previous = false;
    int px = 0, py = 0;
    for (std::size_t i = 0; i < g.point_count; ++i) {
      if (IsPenUp(pts[i])) {
        have_previous = false;
        continue;
      }
      const int nx = x + ToPixels(pen + pts[i].x, s);
      const int ny = y + ToPixels(pts[i].y, s);
      const bool last_of_line = i + 1 == g.point_count || IsPenUp(pts[i + 1]);
      if (have_previous) {
        line(px, py, nx, ny);
      } else if (last_of_line) {
        line(nx, ny, nx, ny);  // a polyline of one point is a dot
      }
      px = nx;
      py = ny;
      have_previous = true;
    }
    pen += g.advance;
  }
}

void DrawStrokesOneByOne(int x, int y, std::string_view text, std::uint8_t colour, StrokeScale s) {
  ForEachStroke(x, y, text, s, [colour](int x1, int y1, int x2, int y2) {
    detail::ThinSolidLine(x1, y1, x2, y2, colour);
  });
}

// The pixels of a stroked text relative to its (x, y). A stroke's pixels move with the text (its
// end points are x or y plus values of the text alone, and a line clipped at the screen keeps
// the pixels of its whole walk that fall on it), so a text drawn again, as the scroller draws its
// greeting thousands of times at one x after another, puts down the same pixels shifted instead
// of walking every stroke again.
struct TextPixels {
  std::string text;
  StrokeScale scale;
  std::uint64_t font_serial = 0;
  std::vector<std::pair<int, int>> offsets;        // (dy, dx), sorted, each once
  int min_x = 0, max_x = 0, min_y = 0, max_y = 0;  // of the offsets
};

// Bumped whenever the registered font changes, so that no text keeps pixels of another font.
std::uint64_t g_font_serial = 0;

const TextPixels& PixelsOf(std::string_view text, StrokeScale s) {
  // A few texts are enough: the scroller shows one greeting at a time.
  static std::vector<TextPixels> kept;
  constexpr std::size_t kKept = 8;
  for (std::size_t i = 0; i < kept.size(); ++i) {
    const TextPixels& t = kept[i];
    if (t.text == text && t.scale.num == s.num && t.scale.den == s.den &&
        t.font_serial == g_font_serial) {
      if (i != 0)
        std::rotate(kept.begin(), kept.begin() + static_cast<std::ptrdiff_t>(i),
                    kept.begin() + static_cast<std::ptrdiff_t>(i) + 1);
      return kept.front();
    }
  }
  TextPixels t;
  t.text = std::string(text);
  t.scale = s;
  t.font_serial = g_font_serial;
  ForEachStroke(0, 0, text, s, [&t](int x1, int y1, int x2, int y2) {
    detail::LinePixels(x1, y1, x2, y2, t.offsets);
  });
  std::sort(t.offsets.begin(), t.offsets.end());
  t.offsets.erase(std::unique(t.offsets.begin(), t.offsets.end()), t.offsets.end());
  // A line's pixels lie between its ends, which are among them: the pixels' bounds are the ends'.
  if (!t.offsets.empty()) {
    t.min_y = t.offsets.front().first;
    t.max_y = t.offsets.back().first;
    const auto [lo, hi] =
        std::minmax_element(t.offsets.begin(), t.offsets.end(),
                            [](const auto& a, const auto& b) { return a.second < b.second; });
    t.min_x = lo->second;
    t.max_x = hi->second;
  }
  if (kept.size() == kKept) kept.pop_back();
  kept.insert(kept.begin(), std::move(t));
  return kept.front();
}

void DrawStrokeText(int x, int y, std::string_view text, std::uint8_t colour, StrokeScale s) {
  const TextPixels& t = PixelsOf(text, s);
  if (t.offsets.empty()) return;  // spaces only
  // The line drawing takes coordinates as 16-bit values: a text whose strokes would wrap around
  // is drawn stroke by stroke, as the wrapped coordinates say.
  const auto fits = [](long long v) { return v >= INT16_MIN && v <= INT16_MAX; };
  if (!fits(0LL + x + t.min_x) || !fits(0LL + x + t.max_x) || !fits(0LL + y + t.min_y) ||
      !fits(0LL + y + t.max_y)) {
    DrawStrokesOneByOne(x, y, text, colour, s);
    return;
  }
  // Nothing of it on the screen: nothing to do.
  if (x + t.max_x < 0 || x + t.min_x >= kScreenWidth || y + t.max_y < 0 ||
      y + t.min_y >= kScreenHeight)
    return;
  std::uint8_t* const screen = detail::State().pixels.data();
  if (x + t.min_x >= 0 && x + t.max_x < kScreenWidth && y + t.min_y >= 0 &&
      y + t.max_y < kScreenHeight) {
    // Wholly on the screen, as the scroller's texts are for most of their way.
    std::uint8_t* const origin = screen + static_cast<std::ptrdiff_t>(y) * kScreenWidth + x;
    for (const auto& [dy, dx] : t.offsets) origin[dy * kScreenWidth + dx] = colour;
    detail::MarkRows(y + t.min_y, y + t.max_y);
    return;
  }
  for (const auto& [dy, dx] : t.offsets) {
    const int px = x + dx;
    const int py = y + dy;
    if (static_cast<unsigned>(px) < static_cast<unsigned>(kScreenWidth) &&
        static_cast<unsigned>(py) < static_cast<unsigned>(kScreenHeight)) {
      screen[static_cast<std::size_t>(py) * kScreenWidth + static_cast<std::size_t>(px)] = colour;
    }
  }
  detail::MarkRows(y + t.min_y, y + t.max_y);
}

// --- Blob ------------------------------------------------------------------------------------
// Payload (little-endian): u8 first code, u8 last code, u16 point total; per glyph i16 advance
// and u16 point count; then every point as i16 x, i16 y (kPenUp between polylines).

void PutU16(std::vector<std::uint8_t>& out, int v) {
  const auto u = static_cast<std::uint16_t>(v);
  out.push_back(static_cast<std::uint8_t>(u & 0xFF));
  out.push_back(static_cast<std::uint8_t>(u >> 8));
}

int GetU16(std::span<const std::uint8_t> in, std::size_t at) {
  return in[at] | in[at + 1] << 8;
}

int GetI16(std::span<const std::uint8_t> in, std::size_t at) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(GetU16(in, at)));
}

std::vector<std::uint8_t> SerializeFont(const StrokeFont& font) {
  std::vector<std::uint8_t> out;
  out.push_back(static_cast<std::uint8_t>(kStrokeFirstCode));
  out.push_back(static_cast<std::uint8_t>(kStrokeLastCode));
  PutU16(out, static_cast<int>(font.points.size()));
  for (const StrokeGlyph& g : font.glyphs) {
    PutU16(out, g.advance);
    PutU16(out, g.point_count);
  }
  for (const StrokePoint& p : font.points) {
    PutU16(out, p.x);
    PutU16(out, p.y);
  }
  return out;
}

// Reads a payload into `font`; false when anything in it is out of place.
bool ParseFont(std::span<const std::uint8_t> in, RegisteredFont& font) {
  constexpr std::size_t kHead = 4;
  constexpr std::size_t kGlyphBytes = 4;
  constexpr std::size_t kPointBytes = 4;
  if (in.size() < kHead) return false;
  if (in[0] != kStrokeFirstCode || in[1] != kStrokeLastCode) return false;
  const auto total = static_cast<std::size_t>(GetU16(in, 2));
  const std::size_t glyph_end = kHead + kStrokeGlyphCount * kGlyphBytes;
  if (in.size() != glyph_end + total * kPointBytes) return false;
  font.glyphs.clear();
  font.points.clear();
  std::size_t next = 0;
  for (std::size_t i = 0; i < kStrokeGlyphCount; ++i) {
    const int advance = GetI16(in, kHead + i * kGlyphBytes);
    const auto count = static_cast<std::size_t>(GetU16(in, kHead + i * kGlyphBytes + 2));
    if (advance < 0 || count > total - next) return false;
    font.glyphs.push_back({static_cast<std::int16_t>(advance), static_cast<std::uint16_t>(next),
                           static_cast<std::uint16_t>(count)});
    next += count;
  }
  if (next != total) return false;
  for (std::size_t i = 0; i < total; ++i) {
    const StrokePoint p{static_cast<std::int16_t>(GetI16(in, glyph_end + i * kPointBytes)),
                        static_cast<std::int16_t>(GetI16(in, glyph_end + i * kPointBytes + 2))};
    // Real points stay within a few glyph heights of the cell.
    constexpr int kLimit = 16 * kStrokeBaseline;
    if (!IsPenUp(p) && (p.x < -kLimit || p.x > kLimit || p.y < -kLimit || p.y > kLimit))
      return false;
    font.points.push_back(p);
  }
  return true;
}

}  // namespace

namespace detail {

void DrawText(int x, int y, std::string_view text) {
  GraphState& s = State();
  const auto colour = static_cast<std::uint8_t>(s.colour & 0x0F);
  if (s.font == EuroFont) {
    DrawStrokeText(x, y, text, colour, StrokeScaleFor(s.text_size));
  } else {
    DrawBitmapText(x, y, text, colour, BitmapScale(s.text_size));
  }
}

void DrawStrokeTextOneByOne(int x, int y, std::string_view text) {
  const GraphState& s = State();
  DrawStrokesOneByOne(x, y, text, static_cast<std::uint8_t>(s.colour & 0x0F),
                      StrokeScaleFor(s.text_size));
}

int MeasureText(std::string_view text) {
  const GraphState& s = State();
  if (s.font == EuroFont)
    return ToPixels(StrokeAdvanceUnits(ActiveStrokeFont(), text), StrokeScaleFor(s.text_size));
  return static_cast<int>(text.size()) * 8 * BitmapScale(s.text_size);
}

}  // namespace detail

void OutTextXY(int x, int y, std::string_view text) {
  detail::RequireOpen();
  detail::DrawText(x, y, text);
}

int TextWidth(std::string_view text) {
  return detail::MeasureText(text);
}

std::span<const std::uint8_t> EuroFontBlob() {
  static const std::vector<std::uint8_t> blob =
      MakeBlob(kFontBlobKind, SerializeFont(BuiltinStrokeFont()));
  return blob;
}

int RegisterGraphFont(std::span<const std::uint8_t> blob) {
  detail::GraphState& s = detail::State();
  const auto payload = OpenBlob(blob, kFontBlobKind);
  RegisteredFont parsed;
  if (!payload || !ParseFont(*payload, parsed)) {
    s.result = grInvalidFont;
    return grInvalidFont;
  }
  Registered() = std::move(parsed);
  ++g_font_serial;
  s.font_registered = true;
  return EuroFont;
}

}  // namespace tarvel
