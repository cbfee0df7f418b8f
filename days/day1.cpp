// Day 1: the figure pushes a bare cart into place, builds the tower on it, bounces off the plank's
// end and falls to the grass.
#include "days/days.h"
#include "platform/graphics/graphics.h"
#include "platform/runtime/runtime.h"
#include "stage/stage.h"
#include "stage_state/stage_fields.h"

namespace tarvel {

void PlayDay1() {
  StageState& s = Stage();

  s.Aux = 50;
  DrawBackdrop();
  DrawDayLabel("1");

  s.Step = 1;
  s.ManY = 390;
  s.ManX = -30;
  s.PropX = 95;
  s.PropY = 370;
  s.Size = 0;
  DrawCart(6);

  do {
    WalkRightOnGrass();
    s.Step = Counted(s.Step, 1);
  } while (s.Step != 10);

  s.Step = 1;
  do {
    PushCartRight();
    s.Step = Counted(s.Step, 1);
  } while (s.Step != 7);

  // The last push frame erased the cart; with Size 0 the tower is the bare cart again.
  s.Step = 1;
  SetColor(13);
  DrawManStanding();
  DrawTower(6);
  Delay(5);
  SetColor(2);
  DrawManStanding();

  // The ramp and plank grow while the figure backs away. The tower is never erased here: the
  // thirty ramp diagonals together make the solid wedge, so there is no flood fill on this day.
  do {
    s.Size = Counted(s.Size, 1);
    DrawTower(6);
    SetColor(13);
    DrawManStanding();
    Delay(30);
    SetColor(2);
    DrawManStanding();
    s.ManX = Moved(s.ManX, -1);
  } while (s.Size != 30);
  Delay(5);

  // The figure is off the screen: the tower rectangle holds the tower and its background only.
  CaptureImage(s.PropX - 20, s.PropY - 35, s.PropX + 80, s.PropY + 66);
  ClimbRamp();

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

  BounceOnPlank();

  // The fall: a column of sky, grass edge and grass, put back after every frame.
  CaptureImage(s.ManX + 4, 330, s.ManX + 16, 450);
  SetColor(13);
  do {
    DrawManStanding();
    Delay(3);
    PutImage(s.ManX + 4, 330, s.SavedImage, NormalPut);
    s.ManY = Moved(s.ManY, 1);
  } while (s.ManY != 410);

  Splat();
}

}  // namespace tarvel
