// The title sequence: the screen flash, the four title cards and the author signature.
#pragma once

#include <array>
#include <cstdint>

namespace tarvel {

// Clears the screen and flashes it dark grey, black and white; ends on dark grey.
void FlashScreen();
// The four cards: logo, title, code credit, music credit.
void PlayTitles();
// The 19-stroke mark at (PropX, PropY), scale Size, in the current colour.
void DrawSignature();
// The signature zooming in, then settling light grey on light green; ends with a 4000 ms pause.
void ZoomSignature();

// One straight stroke of the signature between grid points (u to the right of the origin, v
// upwards from the baseline).
struct SignatureStroke {
  std::int16_t u1, v1, u2, v2;
};
inline constexpr int kSignatureStrokeCount = 19;
// The mark, letter by letter from left to right, in drawing order.
extern const std::array<SignatureStroke, kSignatureStrokeCount> kSignatureStrokes;

}  // namespace tarvel
