// The cart and the diving tower: drawing them in any colour, the ramp fill, and the two pushes.
#include "platform/graphics/graphics.h"
#include "platform/runtime/runtime.h"
#include "stage/cycle.h"
#include "stage/stage.h"
#include "stage_state/stage_fields.h"

namespace tarvel {

void DrawCart(std::uint8_t colour) {
  const StageState& s = Stage();
  SetColor(colour);
  SetFillStyle(SolidFill, colour);
  // The corners come bottom-left first; the bar covers the rectangle between them either way.
  Bar(s.PropX + 30, s.PropY + 60, s.PropX + 100, s.PropY + 10);
  Circle(s.PropX + 40, s.PropY + 63, 4);
  Circle(s.PropX + 90, s.PropY + 63, 4);
}

void DrawTower(std::uint8_t colour) {
  const StageState& s = Stage();
  DrawCart(colour);
  // Ramp base and slope; with them the body's left edge closes the ramp triangle.
  Line(s.PropX + 30, s.PropY + 60, s.PropX + 30 - s.Size, s.PropY + 60);
  Line(s.PropX + 30 - s.Size, s.PropY + 60, s.PropX + 30, s.PropY + 10);
  // Plank, twice as long as the ramp is wide.
  Bar(s.PropX + 100, s.PropY + 10, s.PropX + 100 + 2 * s.Size, s.PropY + 15);
}

// The seed is inside the ramp triangle only for a ramp of about 30; the show uses no other.
void DrawTowerFilled() {
  const StageState& s = Stage();
  DrawTower(6);
  SetFillStyle(SolidFill, 6);
  FloodFill(s.PropX + 20, s.PropY + 50, 6);
}

namespace {

void MoveManRight() {
  Stage().ManX = Moved(Stage().ManX, 1);
}

// The figure goes first so that the cart covers it where they overlap; the cart moves at the end
// of the frame, so it trails the figure by one pixel during a frame.
void CartPushFrame() {
  StageState& s = Stage();
  SetColor(13);
  DrawManFacingRight();
  DrawCart(6);
  Delay(40);
  SetColor(2);
  DrawManFacingRight();
  DrawCart(2);
  s.PropX = Moved(s.PropX, 1);
}

void TowerPushFrame() {
  StageState& s = Stage();
  SetColor(13);
  DrawManFacingLeft();
  DrawTowerFilled();
  Delay(90);
  SetColor(2);
  DrawManFacingLeft();
  DrawTower(2);
  // The ramp's brown interior is now ringed by the green outline and gets filled light green,
  // not grass green. The next frame's tower covers that triangle, so only the last one stays
  // (at PropX - 1) until the caller draws the tower again; the tower has always been left so.
  SetFillStyle(SolidFill, 10);
  FloodFill(s.PropX + 20, s.PropY + 50, 2);
  s.PropX = Moved(s.PropX, 1);
}

}  // namespace

void PushCartRight() {
  RunCycle(MoveManRight, FirstHalf::kLegRule, CartPushFrame);
}

// The tower push runs the two halves the other way round (LegA first, then LegB) with the
// figure facing left, backing into the tower.
void PushTowerRight() {
  StageState& s = Stage();

  // LegB counts down 6 from whatever the previous push left.
  s.LegA = 5;
  for (;;) {
    s.ManX = Moved(s.ManX, 1);
    s.LegB = Counted(s.LegB, -1);
    TowerPushFrame();
    if (s.LegA == 10) break;
    s.LegA = Counted(s.LegA, 1);
  }

  s.LegB = 10;
  for (;;) {
    s.ManX = Moved(s.ManX, 1);
    StepLegPhase();
    TowerPushFrame();
    if (s.LegB == 18) break;
    s.LegB = Counted(s.LegB, 1);
  }
}

}  // namespace tarvel
