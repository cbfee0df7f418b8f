// Field arithmetic of the scenes: a value stored back into the record is kept in the record's own
// width (16-bit signed coordinates, 8-bit unsigned counters), so that a routine reads as plain
// "ManX + 1". Coordinates handed to the drawing calls need no such wrap: the primitives, the
// stroked text and the screen images take them as 16-bit values themselves, and a flood fill
// seeded at a field plus a small offset that leaves 16 bits lies off the screen wrapped or not.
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

}  // namespace tarvel
