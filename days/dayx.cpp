// Day X: the dive of day 7 into a basin of solid water, then the figure swims to the right edge
// of the screen. It hands the swimmer's height and stroke phase on to the greetings.
#include "days/days.h"
#include "platform/graphics/graphics.h"
#include "platform/runtime/runtime.h"
#include "stage/stage.h"
#include "stage_state/stage_fields.h"

namespace tarvel {
namespace {

// One swimming frame in the water, erased in the basin's blue.
void SwimFrame() {
  SetColor(13);
  DrawManSwimming();
  Delay(25);
  SetColor(1);
  DrawManSwimming();
}

// Ten frames, ten pixels to the right. The first half takes LegA on from where it was (10 after
// the dive, 9 after a stroke); the second half restarts it at 5 and stops at 9, which is the
// phase the greetings' swimmer starts from.
void SwimStroke() {
  StageState& s = Stage();
  s.LegB = 10;
  while (true) {
    s.ManX = Moved(s.ManX, 1);
    StepLegPhase();
    SwimFrame();
    if (s.LegB == 14) break;
    s.LegB = Counted(s.LegB, 1);
  }
  s.LegA = 5;
  while (true) {
    s.ManX = Moved(s.ManX, 1);
    s.LegB = Counted(s.LegB, -1);
    SwimFrame();
    if (s.LegA == 9) break;
    s.LegA = Counted(s.LegA, 1);
  }
}

}  // namespace

void PlayDayX() {
  StageState& s = Stage();

  s.Aux = 150;
  DrawBackdrop();
  DrawDayLabel("X");

  // The block's corners come right-to-left and bottom-to-top; the bar covers the rectangle
  // between them all the same, and its part beyond x = 639 is clipped.
  SetFillStyle(SolidFill, 8);
  Bar(659, 380, 588, 340);
  SetFillStyle(SolidFill, 1);
  Bar(340, 388, 639, 468);

  DiveFromTower();

  // Submerge as on day 7, masked in the basin's solid blue.
  SetFillStyle(SolidFill, 1);
  do {
    DrawManDiving();
    Bar(408, 423, 432, 456);
    Delay(4);
    PutImage(s.ManX, 330, s.SavedImage, NormalPut);
    s.ManY = Moved(s.ManY, 1);
  } while (s.ManY != 402);

  Delay(1000);

  // 18 strokes from x 415 to 595: the head ends centred on the screen's right edge.
  s.ManY = 420;
  s.Step = 1;
  do {
    SwimStroke();
    s.Step = Counted(s.Step, 1);
  } while (s.Step != 19);
}

}  // namespace tarvel
