// Day 2: the figure walks under the tower, tows it into place, and a piece of the plank breaks off
// onto it. Holds the day's own routines FlashMan and DropPlank.
#include "days/days.h"
#include "platform/graphics/graphics.h"
#include "platform/runtime/runtime.h"
#include "stage/stage.h"
#include "stage_state/stage_fields.h"

namespace tarvel {
namespace {

// One frame of the figure facing left on the grass.
void WalkLeftFrame() {
  SetColor(13);
  DrawManFacingLeft();
  Delay(20);
  SetColor(2);
  DrawManFacingLeft();
}

}  // namespace

void FlashMan(std::uint16_t ms) {
  SetColor(13);
  DrawManStanding();
  Delay(ms);
  SetColor(2);
  DrawManStanding();
}

void DropPlank() {
  StageState& s = Stage();
  // The gap opens in the same moment the piece starts to fall: the plank's lower four rows over
  // the piece's width go first, its top two rows stay as a notch.
  SetFillStyle(SolidFill, 2);
  Bar(s.PropX + 100, s.PropY + 12, s.PropX + 140, s.PropY + 15);
  SetColor(13);
  do {
    s.PropY = Moved(s.PropY, 1);
    SetFillStyle(SolidFill, 6);
    Bar(s.PropX + 100, s.PropY + 12, s.PropX + 140, s.PropY + 15);
    Delay(3);
    SetFillStyle(SolidFill, 2);
    Bar(s.PropX + 100, s.PropY + 12, s.PropX + 140, s.PropY + 15);
    // The erase went through the figure; draw it again over the piece's path.
    DrawManStanding();
  } while (s.PropY != 420);
}

void PlayDay2() {
  StageState& s = Stage();

  s.Aux = 150;
  DrawBackdrop();
  DrawDayLabel("2");

  s.Step = 1;
  s.ManY = 432;
  s.ManX = -30;
  s.PropX = 185;
  s.PropY = 370;
  s.Size = 30;
  DrawTowerFilled();

  // Along the bottom edge, the head just below the wheels.
  s.Step = 1;
  do {
    WalkRightOnGrass();
    s.Step = Counted(s.Step, 1);
  } while (s.Step != 23);
  FlashMan(50);

  s.Step = 1;
  do {
    ClimbUpOnGrass();
    s.Step = Counted(s.Step, 1);
  } while (s.Step != 4);
  s.ManY = Moved(s.ManY, 1);
  FlashMan(50);

  // A step back towards the cart and three more pixels, the second half of a left walk cut short.
  WalkLeftOnGrass();
  s.ManX = Moved(s.ManX, -1);
  StepLegPhase();
  WalkLeftFrame();
  s.ManX = Moved(s.ManX, -1);
  s.LegB = Counted(s.LegB, -1);
  WalkLeftFrame();
  s.ManX = Moved(s.ManX, -1);
  WalkLeftFrame();

  s.Step = 1;
  do {
    PushTowerRight();
    s.Step = Counted(s.Step, 1);
    Delay(30);
  } while (s.Step != 4);
  DrawTowerFilled();
  FlashMan(100);

  WalkRightOnGrass();
  DropPlank();
  Splat();
}

}  // namespace tarvel
