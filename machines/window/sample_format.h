// The audio device's sample format: the player's float samples as signed 16-bit ones. Depends on
// nothing else.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tarvel {

// Each sample clamped to [-1, 1], scaled by 32767 and rounded to the nearest integer, ties to
// even, as std::lrint does in the default rounding mode; a NaN gives 0.
void ToSigned16(const float* in, std::int16_t* out, std::size_t count);

}  // namespace tarvel
