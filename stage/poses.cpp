// The stick figure's six poses: one head circle and a few lines at ManX/ManY, in the current
// colour and line style. Pure functions of ManX, ManY, LegA and LegB, so a second drawing in the
// erase colour covers exactly the pixels of the first.
#include "platform/graphics/graphics.h"
#include "stage/stage.h"

namespace tarvel {
namespace {

// Head circle centred at (X+dx, Y+dy).
void Head(const StageState& s, int dx, int dy) {
  Circle(s.ManX + dx, s.ManY + dy, 4);
}

// Line from (X+dx1, Y+dy1) to (X+dx2, Y+dy2).
void Limb(const StageState& s, int dx1, int dy1, int dx2, int dy2) {
  Line(s.ManX + dx1, s.ManY + dy1, s.ManX + dx2, s.ManY + dy2);
}

// Head, body and both walking legs; the walking poses differ only in the arm.
void WalkingBody(const StageState& s, int arm_dx, int arm_dy) {
  Head(s, 10, 10);
  Limb(s, 10, 14, 10, 25);
  Limb(s, 10, 15, arm_dx, arm_dy);
  Limb(s, 10, 25, s.LegA, 45);
  Limb(s, 10, 25, s.LegB, 45);
}

}  // namespace

void DrawManStanding() {
  const StageState& s = Stage();
  Head(s, 10, 10);
  Limb(s, 10, 14, 10, 25);
  Limb(s, 10, 15, 5, 25);
  Limb(s, 10, 15, 15, 25);
  Limb(s, 10, 25, 15, 45);
  Limb(s, 10, 25, 5, 45);
}

void DrawManFacingRight() {
  WalkingBody(Stage(), 14, 26);
}

// The left arm is not the mirror of the right one: it ends 7 px down, not 11.
void DrawManFacingLeft() {
  WalkingBody(Stage(), 6, 22);
}

void DrawManClimbing() {
  const StageState& s = Stage();
  Head(s, 10, 10);
  Limb(s, 10, 14, 10, 25);
  Limb(s, 10, 15, 4, 26);
  Limb(s, 10, 15, 16, 26);
  Limb(s, 10, 25, 15, 45 - s.LegA);
  Limb(s, 10, 25, 5, 45 - s.LegB);
}

void DrawManDiving() {
  const StageState& s = Stage();
  Head(s, 10, 45);
  Limb(s, 10, 41, 5, 12);
  Limb(s, 7, 27, 0, 14);
  Limb(s, 10, 40, 5, 55);
}

// Strokes: the arms take the leg fields at full value, the legs at half (unsigned halving).
void DrawManSwimming() {
  const StageState& s = Stage();
  Head(s, 44, 10);
  Limb(s, 40, 10, 25, 10);
  Limb(s, 25, 10, 11, 11 + s.LegA / 2);
  Limb(s, 25, 10, 12, 12 + s.LegB / 2);
  Limb(s, 38, 10, 30 + s.LegA, 15);
  Limb(s, 38, 10, 33 + s.LegB, 15);
}

}  // namespace tarvel
