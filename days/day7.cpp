// Day 7: the dive reaches the pool, and a grey wedge chases the surfaced head until it splats in
// the water. Holds DiveFromTower, the opening shared with day X, and the day's DrawWedge.
#include "days/days.h"
#include "platform/graphics/graphics.h"
#include "platform/runtime/runtime.h"
#include "stage/stage.h"
#include "stage_state/stage_fields.h"

namespace tarvel {
namespace {

// The head of the diving pose, alone, in the current colour.
void DrawHead() {
  const StageState& s = Stage();
  Circle(s.ManX + 10, s.ManY + 45, 4);
}

// Wipes the middle of the pool in its own pattern, which is aligned to the screen and so
// matches the water around it.
void ClearPoolMiddle() {
  Bar(400, 405, 600, 450);
}

}  // namespace

void DiveFromTower() {
  StageState& s = Stage();
  EnterTower();

  // Not erased: the first bounce frame draws and erases the figure at this same place.
  SetColor(13);
  DrawManStanding();
  Delay(100);

  BounceOnPlank();

  // Straight up until the feet are at row 186.
  do {
    SetColor(13);
    DrawManStanding();
    Delay(2);
    SetColor(9);
    DrawManStanding();
    s.ManY = Moved(s.ManY, -1);
  } while (s.ManY != 140);

  // Head down, drifting one pixel right every seventh frame; Step is left mid-count at 5.
  s.Step = 0;
  do {
    SetColor(13);
    DrawManDiving();
    Delay(4);
    SetColor(9);
    DrawManDiving();
    s.ManY = Moved(s.ManY, 1);
    s.Step = Counted(s.Step, 1);
    if (s.Step == 7) {
      s.ManX = Moved(s.ManX, 1);
      s.Step = 0;
    }
  } while (s.ManY != 320);

  // The last sky frame was erased, so the column holds only scenery. From here the figure passes
  // the grass line and the water, where no single erase colour fits: the column is put back.
  CaptureImage(s.ManX, 330, s.ManX + 16, 450);
  SetColor(13);
  do {
    DrawManDiving();
    Delay(4);
    PutImage(s.ManX, 330, s.SavedImage, NormalPut);
    s.ManY = Moved(s.ManY, 1);
  } while (s.ManY != 375);
}

// A for loop over Step from 1 to 9: it leaves Step at 9, not one past it.
void DrawWedge() {
  StageState& s = Stage();
  SetColor(7);
  s.Step = 1;
  while (true) {
    Line(s.PropX + 2, s.PropY + 2, s.PropX + 2 + s.Step, s.PropY + 12 + s.Step / 5);
    if (s.Step == 9) break;
    s.Step = Counted(s.Step, 1);
  }
}

void PlayDay7() {
  StageState& s = Stage();

  s.Aux = 55;
  DrawBackdrop();
  DrawDayLabel("7");

  DiveFromTower();

  // Submerge, still in the colour DiveFromTower left. The mask, in the pool's own pattern, is
  // drawn after the figure, so nothing of it below the water line shows during the wait.
  SetFillStyle(LtBkSlashFill, 1);
  do {
    DrawManDiving();
    Bar(408, 423, 432, 456);
    Delay(4);
    PutImage(s.ManX, 330, s.SavedImage, NormalPut);
    s.ManY = Moved(s.ManY, 1);
  } while (s.ManY != 402);

  Delay(1000);

  // The head comes up 50 px further right: the lower bar hides what is still under the water
  // line during the wait, the upper one clears the circle afterwards.
  s.ManY = 390;
  s.ManX = Moved(s.ManX, 50);
  do {
    s.ManY = Moved(s.ManY, -1);
    DrawHead();
    Bar(s.ManX - 15, 426, s.ManX + 15, 460);
    Delay(10);
    Bar(s.ManX - 15, 400, s.ManX + 15, 450);
  } while (s.ManY != 375);
  DrawHead();

  // Back to the left and down; the first clearing bar also takes the head just drawn.
  s.ManX = Moved(s.ManX, 1);
  do {
    s.ManX = Moved(s.ManX, -2);
    s.ManY = Moved(s.ManY, 1);
    DrawHead();
    Delay(50);
    ClearPoolMiddle();
  } while (s.ManX != 440);

  // The wedge's apex lands one row above the clearing bar, so that one grey pixel stays to the
  // end of the day.
  s.PropX = 402;
  s.PropY = 402;
  DrawWedge();

  // The wedge gains a pixel a frame on the head. Once it reaches row 425 it bobs back three
  // rows, and each time the head rises one.
  do {
    s.ManX = Moved(s.ManX, 2);
    s.PropX = Moved(s.PropX, 3);
    s.PropY = Moved(s.PropY, 1);
    if (s.PropY == 425) {
      s.PropY = Moved(s.PropY, -3);
      s.ManY = Moved(s.ManY, -1);
    }
    SetColor(13);
    DrawHead();
    DrawWedge();
    Delay(50);
    ClearPoolMiddle();
  } while (s.ManX != 526);
  DrawWedge();

  s.ManY = Moved(s.ManY, 32);
  Splat();
}

}  // namespace tarvel
