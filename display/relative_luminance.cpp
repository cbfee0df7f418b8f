// sRGB components made linear.
#include "display/relative_luminance.h"

#include <cmath>

namespace tarvel {
namespace {

float LinearComponent(std::uint8_t v) {
  const float c = static_cast<float>(v) / 255.0F;
  // Components up to 10 of 255 (0.0392) take the straight part; from 11 (0.0431) on they take the
  // power curve.
  return c <= 0.04045F ? c / 12.92F : std::pow((c + 0.055F) / 1.055F, 2.4F);
}

}  // namespace

LinearRgb Linearised(Rgb c) {
  return {LinearComponent(c.r), LinearComponent(c.g), LinearComponent(c.b)};
}

}  // namespace tarvel
