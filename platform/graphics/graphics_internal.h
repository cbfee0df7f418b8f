// Shared insides of the graphics services: the one drawing state and the low-level plotting that
// the primitives and the text renderers build on. Not for scene code.
#pragma once

#include <array>
#include <cstdint>

#include "platform/graphics/graphics.h"

namespace tarvel::detail {

struct GraphState {
  bool open = false;
  bool driver_registered = false;
  bool font_registered = false;
  int result = grOk;
  std::array<std::uint8_t, kScreenPixels> pixels{};
  std::uint64_t generation = 0;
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

// Sets one pixel if it lies on the screen. Does not bump the generation: the primitive that plots
// bumps it once per call.
inline void Plot(int x, int y, std::uint8_t colour) {
  if (static_cast<unsigned>(x) < static_cast<unsigned>(kScreenWidth) &&
      static_cast<unsigned>(y) < static_cast<unsigned>(kScreenHeight)) {
    GraphState& s = State();
    s.pixels[static_cast<std::size_t>(y) * kScreenWidth + static_cast<std::size_t>(x)] = colour;
  }
}

// A solid 1-pixel line, both end points included, clipped at the screen. The pixel set depends
// only on the end points, so drawing it again in another colour covers it exactly.
void ThinSolidLine(int x1, int y1, int x2, int y2, std::uint8_t colour);

// Implemented with the fonts: the text drawing and measuring behind OutTextXY and TextWidth.
void DrawText(int x, int y, std::string_view text);
int MeasureText(std::string_view text);

}  // namespace tarvel::detail
