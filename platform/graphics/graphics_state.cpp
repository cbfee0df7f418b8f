// Drawing state of the graphics services: the one GraphState, the colours, line, fill and text
// styles the primitives draw in, and the screen as the machines and recorders read it (pixels,
// the rows' versions and the generation made from them, the palettes and background). Builds on
// graphics_internal.h.
#include <array>

#include "platform/graphics/graphics_internal.h"

namespace tarvel {
namespace {

using detail::GraphState;
using detail::MarkRows;
using detail::State;

// Read from the most significant bit, each byte is 11111000: five pixels drawn, three left as they
// were, repeating every 8 pixels along the major axis.
constexpr std::uint16_t kDashedPattern = 0xF8F8;

constexpr std::array<Rgb, 16> kPalette = {{{0x00, 0x00, 0x00},
                                           {0x00, 0x00, 0xAA},
                                           {0x00, 0xAA, 0x00},
                                           {0x00, 0xAA, 0xAA},
                                           {0xAA, 0x00, 0x00},
                                           {0xAA, 0x00, 0xAA},
                                           {0xAA, 0x55, 0x00},
                                           {0xAA, 0xAA, 0xAA},
                                           {0x55, 0x55, 0x55},
                                           {0x55, 0x55, 0xFF},
                                           {0x55, 0xFF, 0x55},
                                           {0x55, 0xFF, 0xFF},
                                           {0xFF, 0x55, 0x55},
                                           {0xFF, 0x55, 0xFF},
                                           {0xFF, 0xFF, 0x55},
                                           {0xFF, 0xFF, 0xFF}}};

}  // namespace

namespace detail {

// The state is built on the first call and stays at one address; ResetGraphics assigns into it, so
// references and pointers taken from it remain valid.
GraphState& State() {
  static GraphState state;
  return state;
}

}  // namespace detail

// --- Drawing state ---------------------------------------------------------------------------

void ClearDevice() {
  detail::RequireOpen();
  // Index 0 is shown in the background colour, so the screen clears to that colour rather than to
  // palette black. Colours and styles are kept.
  State().pixels.fill(0);
  MarkRows(0, kScreenHeight - 1);
}

// Writes no pixels and marks no rows: pixels of index 0 change their look through DisplayedColor
// alone. Only the low four bits count, so 17 selects colour 1.
void SetBkColor(int colour) {
  detail::RequireOpen();
  State().bk_colour = colour & 0x0F;
}

int GetBkColor() {
  return State().bk_colour;
}

void SetColor(int colour) {
  detail::RequireOpen();
  State().colour = colour & 0x0F;
}

int GetColor() {
  return State().colour;
}

void SetLineStyle(int style, unsigned /*pattern: only the built-in styles are used*/,
                  int thickness) {
  detail::RequireOpen();
  GraphState& s = State();
  // Both arguments are checked before anything is stored, so a refused call leaves the previous
  // style whole. A successful call does not clear an earlier error from the result.
  if ((style != SolidLn && style != DashedLn) ||
      (thickness != NormWidth && thickness != ThickWidth)) {
    s.result = grError;
    return;
  }
  s.line_style = style;
  // StyledLine reads only the pattern, so it must change together with the style.
  s.line_pattern = style == DashedLn ? kDashedPattern : 0xFFFF;
  s.thickness = thickness;
}

void SetFillStyle(int pattern, int colour) {
  detail::RequireOpen();
  GraphState& s = State();
  if (pattern != EmptyFill && pattern != SolidFill && pattern != LtBkSlashFill &&
      pattern != InterleaveFill) {
    s.result = grError;
    return;
  }
  s.fill_pattern = pattern;
  s.fill_colour = colour & 0x0F;
}

void SetTextStyle(int font, int direction, int size) {
  detail::RequireOpen();
  GraphState& s = State();
  // The stroked font is refused until RegisterGraphFont has accepted a blob. This test comes
  // first, so a bad font with a bad size reports grInvalidFont.
  if ((font != DefaultFont && font != EuroFont) || (font == EuroFont && !s.font_registered)) {
    s.result = grInvalidFont;
    return;
  }
  if (direction != HorizDir || size < 0) {
    s.result = grError;
    return;
  }
  s.font = font;
  s.direction = direction;
  // Stored unclamped: 0 and sizes above 10 are brought into range when text is drawn or measured.
  s.text_size = size;
}

// --- Reading the screen ----------------------------------------------------------------------

const std::uint8_t* FramePixels() {
  return State().pixels.data();
}

std::uint64_t FrameGeneration() {
  // The background goes into the key because SetBkColor leaves write_count unchanged.
  return RowKey(State().write_count, State().bk_colour);
}

// One entry per screen row. A background change does not show here.
const std::uint64_t* FrameRowVersions() {
  return State().row_version.data();
}

Rgb PaletteColor(int k) {
  return kPalette[static_cast<std::size_t>(k & 0x0F)];
}

Rgb DisplayedColor(int k) {
  // Masking before the test makes 16 count as 0. With background 1, both 0 and 1 give {0x00, 0x00,
  // 0xAA}.
  return PaletteColor((k & 0x0F) == 0 ? State().bk_colour : k);
}

ScreenPalette PaletteWithBackground() {
  ScreenPalette p;
  for (std::size_t k = 0; k < p.size(); ++k) p[k] = DisplayedColor(static_cast<int>(k));
  return p;
}

// Entry 0 stays black whatever SetBkColor chose.
ScreenPalette PaletteWithoutBackground() {
  ScreenPalette p;
  for (std::size_t k = 0; k < p.size(); ++k) p[k] = PaletteColor(static_cast<int>(k));
  return p;
}

}  // namespace tarvel
