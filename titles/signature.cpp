// The author's signature: the stroke table of the mark, DrawSignature and ZoomSignature.
#include "platform/graphics/graphics.h"
#include "platform/runtime/runtime.h"
#include "stage_state/stage_fields.h"
#include "stage_state/stage_state.h"
#include "titles/titles.h"

namespace tarvel {

// "Kavelt", hand-lettered with straight strokes on a grid of 5 units, u to the right of the
// origin, v upwards from the baseline. Letters K, l and t are 30 units tall, a, v and e 20; each
// stands 5 units after the one before.
const std::array<SignatureStroke, kSignatureStrokeCount> kSignatureStrokes = {{
    // K: u 0..20
    {0, 0, 0, 30},
    {0, 10, 20, 30},
    {5, 15, 20, 0},
    // a: u 25..40, the bowl closed against the stem
    {40, 20, 40, 0},
    {40, 20, 30, 20},
    {30, 20, 25, 10},
    {25, 10, 30, 0},
    {30, 0, 40, 0},
    // v: u 45..60
    {45, 20, 55, 0},
    {55, 0, 60, 20},
    // e: u 65..80
    {65, 10, 80, 10},
    {80, 10, 80, 20},
    {80, 20, 65, 20},
    {65, 20, 65, 0},
    {65, 0, 80, 0},
    // l: u 85..100, with a foot
    {85, 30, 85, 0},
    {85, 0, 100, 0},
    // t: u 105..125, the cross stroke sweeping out to the right
    {110, 30, 110, 0},
    {105, 20, 125, 20},
}};

// Grid point (u, v) lies at (PropX + Size*u, PropY - Size*v), a 16-bit point as Line takes it.
void DrawSignature() {
  const StageState& s = Stage();
  for (const SignatureStroke& stroke : kSignatureStrokes) {
    Line(s.PropX + s.Size * stroke.u1, s.PropY - s.Size * stroke.v1, s.PropX + s.Size * stroke.u2,
         s.PropY - s.Size * stroke.v2);
  }
}

// Six frames, Size 0 to 5, each drawn light green and erased in the card's dark grey, the origin
// moving 50 pixels left per frame. Size counts like a counted loop and stays at its last value,
// 5, so the settled mark is drawn at full size with the PropX the last frame's step left.
void ZoomSignature() {
  StageState& s = Stage();
  s.PropX = 305;
  s.PropY = 330;
  for (s.Size = 0;; s.Size = Counted(s.Size, 1)) {
    SetColor(10);
    DrawSignature();
    Delay(50);
    SetColor(8);
    DrawSignature();
    s.PropX = Moved(s.PropX, -50);
    if (s.Size == 5) break;
  }
  SetColor(10);
  DrawSignature();
  // The light grey mark 2 pixels right and 1 below, over the green one: green stays as an edge.
  s.PropX = 7;
  s.PropY = 331;
  SetColor(7);
  DrawSignature();
  Delay(4000);
}

}  // namespace tarvel
