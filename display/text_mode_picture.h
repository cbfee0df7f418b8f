// The text screen as the PC's monitor showed it once graphics had closed: text mode, 80x25
// cells of light grey on black with a blinking underline cursor, drawn with the show's 8x8 font
// (each glyph row twice, as a text mode's taller cells give it) into a picture of the screen's
// 640x480 displayed indices. For a window that shows the final text screen when there is no
// terminal to show it. Depends on the graphics services' font and palette indices.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tarvel {

struct TextModeScreen {
  std::vector<std::string> rows;  // top first, up to 25; each up to 80 characters
  int cursor_column = 1;          // 1-based, as GotoXY takes it
  int cursor_row = 1;
};

inline constexpr int kTextColumns = 80;
inline constexpr int kTextRows = 25;
// The colours of text mode's default attribute, as palette indices: light grey on black.
inline constexpr std::uint8_t kTextInk = 7;
inline constexpr std::uint8_t kTextPaper = 0;

// The top picture row of text row r (0-based): 25 rows share the 480 picture rows, 19 or 20 each.
constexpr int TextRowTop(int r) {
  return r * 480 / kTextRows;
}
// The first picture row of a glyph in its cell: one blank row above it, as in text mode's cells.
inline constexpr int kGlyphOffset = 1;

// Draws screen into pixels (640x480 indices), with the cursor when cursor_on.
void DrawTextMode(const TextModeScreen& screen, bool cursor_on, std::span<std::uint8_t> pixels);

}  // namespace tarvel
