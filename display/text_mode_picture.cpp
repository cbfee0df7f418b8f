// The text screen drawn as text mode.
#include "display/text_mode_picture.h"

#include <algorithm>

#include "platform/graphics/font8x8.h"
#include "platform/graphics/graphics.h"

namespace tarvel {
namespace {

// Text mode's default cursor: an underline over the cell's two glyph rows below the baseline.
constexpr int kCursorFirst = 13;
constexpr int kCursorLast = 14;

}  // namespace

// Needs pixels to hold at least 640x480 entries, because put does no bounds check; the limits on
// rows, columns and cursor keep writes inside. The lowest glyph row, in text row 24, ends at 460 +
// 1 + 15 = 476.
void DrawTextMode(const TextModeScreen& screen, bool cursor_on, std::span<std::uint8_t> pixels) {
  std::fill(pixels.begin(), pixels.end(), kTextPaper);
  const auto put = [&](int x, int y) {
    pixels[static_cast<std::size_t>(y) * kScreenWidth + static_cast<std::size_t>(x)] = kTextInk;
  };
  const int rows = std::min(static_cast<int>(screen.rows.size()), kTextRows);
  for (int r = 0; r < rows; ++r) {
    const std::string& text = screen.rows[static_cast<std::size_t>(r)];
    const int columns = std::min(static_cast<int>(text.size()), kTextColumns);
    const int top = TextRowTop(r) + kGlyphOffset;
    for (int c = 0; c < columns; ++c) {
      // The cast keeps character codes above 127 from turning negative where char is signed.
      const std::uint8_t* glyph =
          Font8x8Glyph(static_cast<std::uint8_t>(text[static_cast<std::size_t>(c)]));
      for (int gy = 0; gy < 8; ++gy) {
        for (int gx = 0; gx < 8; ++gx) {
          // Bit 7 is the leftmost pixel: 0x81 inks gx 0 and 7. Clear bits leave the paper from the
          // fill.
          if ((glyph[gy] & (0x80 >> gx)) == 0) continue;
          put(c * 8 + gx, top + 2 * gy);
          put(c * 8 + gx, top + 2 * gy + 1);
        }
      }
    }
  }
  // A cursor outside the 1-based screen is left out, not clamped to its edge.
  const bool in_screen = screen.cursor_column >= 1 && screen.cursor_column <= kTextColumns &&
                         screen.cursor_row >= 1 && screen.cursor_row <= kTextRows;
  if (!cursor_on || !in_screen) return;
  const int left = (screen.cursor_column - 1) * 8;
  const int top = TextRowTop(screen.cursor_row - 1) + kGlyphOffset;
  // Both ends count: cursor row 25 gives top 461, so picture rows 474 and 475 are inked.
  for (int y = top + kCursorFirst; y <= top + kCursorLast; ++y) {
    for (int x = left; x < left + 8; ++x) put(x, y);
  }
}

}  // namespace tarvel
