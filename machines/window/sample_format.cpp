// Float samples to 16-bit ones without a call per sample: the device's thread converts a buffer
// in each of its 94 wake-ups a second, and std::lrint is a library call (it may set errno).
#include "machines/window/sample_format.h"

namespace tarvel {

void ToSigned16(const float* in, std::int16_t* out, std::size_t count) {
  // Adding and taking away 1.5 * 2^23 rounds a float of magnitude under 2^22 to an integer in
  // the current rounding mode, as lrint does; the sum is exact, so the conversion after it only
  // drops a zero fraction.
  constexpr float kRounder = 12582912.0f;
  for (std::size_t i = 0; i < count; ++i) {
    const float x = in[i];
    const float clamped = x > 1.0f ? 1.0f : (x < -1.0f ? -1.0f : (x == x ? x : 0.0f));
    const float rounded = (clamped * 32767.0f + kRounder) - kRounder;
    out[i] = static_cast<std::int16_t>(static_cast<int>(rounded));
  }
}

}  // namespace tarvel
