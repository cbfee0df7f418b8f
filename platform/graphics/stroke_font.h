// The glyph table of font 9, our condensed stroked sans font (data in stroke_font_data.cpp).
#pragma once

#include <cstdint>
#include <span>

namespace tarvel {

// Font units: a quarter pixel at scale 1 (text size 4). Capitals span y = 0 (their top, the
// text's y) to kStrokeBaseline; descenders reach kStrokeDescent below the baseline.
inline constexpr int kStrokeUnitsPerPixel = 4;
inline constexpr int kStrokeBaseline = 45 * kStrokeUnitsPerPixel;
inline constexpr int kStrokeDescent = 10 * kStrokeUnitsPerPixel;

// Character codes the table covers, both included.
inline constexpr int kStrokeFirstCode = 32;
inline constexpr int kStrokeLastCode = 126;
inline constexpr int kStrokeGlyphCount = kStrokeLastCode - kStrokeFirstCode + 1;

struct StrokePoint {
  std::int16_t x, y;
};

// Separates the polylines of a glyph in its point list: the pen lifts here.
inline constexpr StrokePoint kPenUp{INT16_MIN, INT16_MIN};
inline constexpr bool IsPenUp(StrokePoint p) {
  return p.x == kPenUp.x && p.y == kPenUp.y;
}

struct StrokeGlyph {
  std::int16_t advance;       // pen advance in font units
  std::uint16_t first_point;  // index into the point list
  std::uint16_t point_count;  // points of all its polylines, kPenUp between them
};

struct StrokeFont {
  std::span<const StrokeGlyph> glyphs;  // kStrokeGlyphCount glyphs, from kStrokeFirstCode
  std::span<const StrokePoint> points;
};

// The table compiled into the program.
StrokeFont BuiltinStrokeFont();

}  // namespace tarvel
