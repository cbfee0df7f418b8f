// The tower routine the days share: walk in, climb the ramp, walk out on the plank, bounce, splat.
#include "platform/graphics/graphics.h"
#include "platform/runtime/runtime.h"
#include "show_calls/escape.h"
#include "stage/cycle.h"
#include "stage/stage.h"
#include "stage_state/stage_fields.h"

namespace tarvel {

void EnterTower() {
  StageState& s = Stage();
  s.Size = 30;
  s.Step = 1;
  s.ManY = 390;
  s.ManX = -30;
  s.PropX = 230;
  s.PropY = 370;

  // DrawTowerFilled with the escape check between the outline and the ramp fill.
  DrawTower(6);
  CheckEscape();
  SetFillStyle(SolidFill, 6);
  FloodFill(s.PropX + 20, s.PropY + 50, 6);

  // 16 walks from the left edge to just before the ramp's foot; nothing of the figure touches
  // the tower, so the grass-green erases leave it intact.
  do {
    WalkRightOnGrass();
    s.Step = Counted(s.Step, 1);
  } while (s.Step != 17);

  SetColor(13);
  DrawManStanding();
  Delay(50);
  SetColor(2);
  DrawManStanding();

  // The rectangle holds only backdrop and tower now; the climb puts it back after every frame.
  CaptureImage(s.PropX - 20, s.PropY - 35, s.PropX + 80, s.PropY + 66);

  s.Step = 1;
  ClimbRamp();

  // The climb leaves the figure 6 px too high; it stands on the tower's top with its feet on
  // row 378, in the sky.
  s.ManY = 333;
  SetColor(13);
  DrawManStanding();
  Delay(500);
  s.Step = 1;
  SetColor(9);
  DrawManStanding();

  do {
    WalkRightInSky();
    s.Step = Counted(s.Step, 1);
  } while (s.Step != 8);

  s.Step = 1;
}

namespace {

// Up the ramp: both coordinates move before the legs change.
void MoveUpRight() {
  StageState& s = Stage();
  s.ManY = Moved(s.ManY, -1);
  s.ManX = Moved(s.ManX, 1);
}

// Erasing in grass green would leave marks on the brown ramp, so the captured rectangle is put
// back instead; it wipes anything drawn inside it since the capture.
void ClimbFrame() {
  const StageState& s = Stage();
  SetColor(13);
  DrawManFacingRight();
  Delay(40);
  PutImage(s.PropX - 20, s.PropY - 35, s.SavedImage, NormalPut);
}

}  // namespace

// Entered with Step = 1 this makes 3 flights, not 4: the test follows the increment. After each
// flight the figure is lifted a further 2*Step pixels without a frame.
void ClimbRamp() {
  StageState& s = Stage();
  do {
    RunCycle(MoveUpRight, FirstHalf::kLegRule, ClimbFrame);
    s.Step = Counted(s.Step, 1);
    s.ManY = Moved(s.ManY, -2 * s.Step);
  } while (s.Step != 4);
}

void BounceFrame() {
  const StageState& s = Stage();
  SetColor(13);
  DrawManStanding();
  Delay(static_cast<std::uint16_t>(9 - s.Step));
  SetColor(9);
  DrawManStanding();
}

// Both legs draw before they move and stop on exact equality after moving, so each leg has
// 30*Step - 27 frames and the top row of the bounce is drawn by the down leg, 2 px further right.
void BounceOnPlank() {
  StageState& s = Stage();
  do {
    const int top = 360 - 30 * s.Step;
    do {
      BounceFrame();
      s.ManY = Moved(s.ManY, -1);
    } while (s.ManY != top);
    s.ManX = Moved(s.ManX, 2);
    do {
      BounceFrame();
      s.ManY = Moved(s.ManY, 1);
    } while (s.ManY != 333);
    s.ManX = Moved(s.ManX, 3);
    s.Step = Counted(s.Step, 1);
  } while (s.Step != 7);
}

// Nothing is erased: the splat grows over the figure, with the head and one limb on top.
void Splat() {
  const StageState& s = Stage();
  SetFillStyle(SolidFill, 4);
  // The count stops on reaching 12, which is not drawn: 11 frames.
  std::uint8_t k = 1;
  do {
    SetColor(4);
    FillEllipse(s.ManX + 9, s.ManY + 25, k, 2 * k);
    SetColor(13);
    Circle(s.ManX + 10, s.ManY + 10, 4);
    Line(s.ManX + 6, s.ManY + 18, s.ManX + 11, s.ManY + 27 + k / 2);
    Delay(35);
    k = Counted(k, 1);
  } while (k != 12);
}

}  // namespace tarvel
