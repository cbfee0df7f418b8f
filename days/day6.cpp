// Day 6: on a pool shrunk to a small pool within a pale surround, the last bounce carries the
// figure past the plank's end and it drops short of the water.
#include "days/days.h"
#include "platform/graphics/graphics.h"
#include "platform/runtime/runtime.h"
#include "stage/stage.h"
#include "stage_state/stage_fields.h"

namespace tarvel {

void PlayDay6() {
  StageState& s = Stage();

  s.Aux = 555;
  DrawBackdrop();
  // Both outlines take the light green that the backdrop leaves as the current colour.
  SetFillStyle(InterleaveFill, 15);
  FillEllipse(499, 428, 126, 40);
  SetFillStyle(LtBkSlashFill, 1);
  FillEllipse(496, 428, 50, 30);
  DrawDayLabel("6");

  EnterTower();

  // Not erased here: the first bounce frame draws the figure at the same place and erases it.
  SetColor(13);
  DrawManStanding();
  Delay(100);

  BounceOnPlank();

  // The figure now stands past the plank's end. The column around it is captured and put back
  // after every frame of the drop, so the fall erases nothing with a colour of its own.
  CaptureImage(s.ManX + 4, 330, s.ManX + 16, 450);
  SetColor(13);
  do {
    DrawManStanding();
    Delay(3);
    PutImage(s.ManX + 4, 330, s.SavedImage, NormalPut);
    s.ManY = Moved(s.ManY, 1);
  } while (s.ManY != 400);

  Splat();
}

}  // namespace tarvel
