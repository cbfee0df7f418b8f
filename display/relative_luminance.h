// The colour measures that flash thresholds are written in: sRGB components made linear, the
// relative luminance of a colour (0 black .. 1 white), and for the red flash the share of red in
// a colour and its red measure, max(0, (R - G - B) x 320), both over the linear components.
#pragma once

#include "platform/graphics/graphics.h"

namespace tarvel {

struct LinearRgb {
  float r = 0, g = 0, b = 0;
};

LinearRgb Linearised(Rgb c);

inline float RelativeLuminance(LinearRgb c) {
  return 0.2126F * c.r + 0.7152F * c.g + 0.0722F * c.b;
}

// A saturated red: red is at least 0.8 of R + G + B.
inline bool SaturatedRed(LinearRgb c) {
  const float sum = c.r + c.g + c.b;
  return sum > 0 && c.r >= 0.8F * sum;
}

// (R - G - B) x 320, negative values set to zero.
inline float RedMeasure(LinearRgb c) {
  const float v = (c.r - c.g - c.b) * 320.0F;
  return v > 0 ? v : 0;
}

}  // namespace tarvel
