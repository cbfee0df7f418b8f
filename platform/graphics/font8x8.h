// 8x8 bitmap glyphs of code page 437 for graphics font 0.
#pragma once

#include <cstdint>

namespace tarvel {

// Returns the 8 row bytes of the glyph for `code` (top row first, MSB = leftmost pixel).
const std::uint8_t* Font8x8Glyph(std::uint8_t code);

}  // namespace tarvel
