// Field arithmetic of the stage routines: sums kept in the record's own widths (16-bit signed
// coordinates, 8-bit unsigned counters), so that a routine reads as plain "ManX + 1".
#pragma once

#include <cstdint>

namespace tarvel {

// A coordinate moved by delta, wrapping in 16 bits as the record stores it.
inline std::int16_t Moved(std::int16_t field, int delta) {
  return static_cast<std::int16_t>(field + delta);
}

// A counter or leg field moved by delta, wrapping in 8 bits as the record stores it.
inline std::uint8_t Counted(std::uint8_t field, int delta) {
  return static_cast<std::uint8_t>(field + delta);
}

// A drawing coordinate: base plus offset as a 16-bit sum (leg fields come in zero-extended).
inline int At(std::int16_t base, int offset) {
  return static_cast<std::int16_t>(base + offset);
}

}  // namespace tarvel
