// Shared insides of the graphics services: the one drawing state and the low-level plotting, line
// and fill-span helpers that the primitives and the text renderers build on, each implemented by
// the file of its topic. Not for scene code.
#pragma once

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/graphics/graphics.h"

namespace tarvel::detail {

struct GraphState {
  bool open = false;
  bool driver_registered = false;
  bool font_registered = false;
  int result = grOk;
  std::array<std::uint8_t, kScreenPixels> pixels{};
  // Per row, the number of the last write to it: a row whose version is the same holds the same
  // pixels. Writes are numbered from write_count, which never goes back.
  std::array<std::uint64_t, kScreenHeight> row_version{};
  std::uint64_t write_count = 0;
  int bk_colour = 0;
  int colour = 15;
  int line_style = SolidLn;
  std::uint16_t line_pattern = 0xFFFF;
  int thickness = NormWidth;
  int fill_pattern = SolidFill;
  int fill_colour = 15;
  int font = DefaultFont;
  int direction = HorizDir;
  int text_size = 1;
};

GraphState& State();

// Ends the program through the failure handler when graphics is closed.
void RequireOpen();

// Notes that the screen rows from y0 to y1 (either order, clipped to the screen) are written, or
// may be: every drawing marks at least the rows it writes.
inline void MarkRows(std::int64_t y0, std::int64_t y1) {
  GraphState& s = State();
  if (y1 < y0) std::swap(y0, y1);
  const int first = y0 < 0 ? 0 : static_cast<int>(y0);
  const int last = y1 >= kScreenHeight ? kScreenHeight - 1 : static_cast<int>(y1);
  if (first > last) return;
  const std::uint64_t version = ++s.write_count;
  for (int y = first; y <= last; ++y) s.row_version[static_cast<std::size_t>(y)] = version;
}

// Coordinates and radii are 16-bit quantities on this screen; wider values wrap the way the
// scenes' own 16-bit fields would. The primitives compute in 64 bits, so no sum overflows.
inline std::int64_t Coord(int v) {
  return static_cast<std::int16_t>(v);
}

inline std::uint8_t ColourIndex(int colour) {
  return static_cast<std::uint8_t>(colour & 0x0F);
}

inline bool OnScreen(std::int64_t x, std::int64_t y) {
  return x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight;
}

// Sets one pixel if it lies on the screen, and marks its row.
inline void PlotChecked(std::int64_t x, std::int64_t y, std::uint8_t colour) {
  if (OnScreen(x, y)) {
    GraphState& s = State();
    s.pixels[static_cast<std::size_t>(y) * kScreenWidth + static_cast<std::size_t>(x)] = colour;
    s.row_version[static_cast<std::size_t>(y)] = ++s.write_count;
  }
}

// One 1-pixel line from (x1, y1) to (x2, y2), both ends included, clipped at the screen, the
// 16-bit pattern running from the first pixel, most significant bit first.
void PatternLine(std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2,
                 std::uint16_t pattern, std::uint8_t colour);

// The pixels of the whole 1-pixel line from (x1, y1) to (x2, y2), as PatternLine walks it, not
// clipped: appended to out as (y, x).
void LinePixels(std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2,
                std::vector<std::pair<int, int>>& out);

// A solid 1-pixel line, both end points included, clipped at the screen. The pixel set depends
// only on the end points, so drawing it again in another colour covers it exactly.
void ThinSolidLine(int x1, int y1, int x2, int y2, std::uint8_t colour);

// 8x8 fill patterns, one byte per row, the most significant bit at x mod 8 = 0.
using FillRows = std::array<std::uint8_t, 8>;

// The rows of the current fill pattern.
const FillRows& CurrentFillRows();

// Fills pixels x0..x1 of row y (already on the screen) in the fill style.
void FillSpan(int y, int x0, int x1, const FillRows& rows, std::uint8_t colour);

// Clips the span to the screen and fills it.
void FillSpanClipped(std::int64_t y, std::int64_t x0, std::int64_t x1, const FillRows& rows,
                     std::uint8_t colour);

// Implemented with the fonts: the text drawing and measuring behind OutTextXY and TextWidth.
void DrawText(int x, int y, std::string_view text);
// Font 9's text walked stroke by stroke, without the kept pixels of texts drawn before; what
// DrawText must put down exactly (for the tests).
void DrawStrokeTextOneByOne(int x, int y, std::string_view text);
int MeasureText(std::string_view text);

}  // namespace tarvel::detail
