// Day 4: the figure bounces ever higher into the sun, falls back grey trailing specks, sticks in
// the plank as a dark smear and smokes. Holds the day's own routines DrawSparks and RiseSmoke,
// the only users of Random in the show.
#include "days/days.h"
#include "platform/graphics/graphics.h"
#include "platform/runtime/runtime.h"
#include "stage/stage.h"
#include "stage_state/stage_fields.h"

namespace tarvel {

// The draws are made one statement each, in this order: the generator is never seeded, so the
// order of the calls is what makes every run draw the same specks.
void DrawSparks() {
  const StageState& s = Stage();
  SetColor(8);

  int r = Random(50);
  Circle(s.ManX + 29 - r, s.ManY, 1);

  r = Random(30);
  int q = Random(2);
  Circle(s.ManX + r, s.ManY - 30 - s.Step, q);

  r = Random(35);
  Circle(s.ManX + 21 - r, s.ManY - 15 - s.Step, 2);

  r = Random(2);
  PutPixel(s.ManX + 5 - r, s.ManY, 8);

  r = Random(2);
  q = Random(2);
  PutPixel(s.ManX + 15 - r, s.ManY - s.Step + q, 7);

  r = Random(2);
  PutPixel(s.ManX + 10 - r, s.ManY, 7);
}

// The sky-blue circles do not match the grey ones (only numbers 1, 4 and 7 are painted over
// again); the mismatch is what leaves the column of grey rings and cuts holes into it, so it is
// kept as it is.
void RiseSmoke() {
  StageState& s = Stage();
  do {
    s.ManY = Moved(s.ManY, -1);
    s.Size = static_cast<std::uint8_t>(Random(40));
    const int x = s.ManX;
    const int y = s.ManY;
    const int size = s.Size;

    SetColor(7);
    Circle(x - 1 - size, y, 1);
    Circle(x + 3 - size, y - 15, 3);
    Circle(x - 2 + size, y + 20, 2);
    Circle(x - 1 + size, y, 2);
    Circle(x + 3 + size, y - 8, 3);
    Circle(x - 2 - size, y + 20, 2);
    Circle(x + 1 - size, y - 12, 4);

    Delay(15);

    SetColor(9);
    Circle(x - 1 - size, y, 1);
    Circle(x + 3 - size, y + 25, 3);
    Circle(x + 1 + size, y + 5, 4);
    Circle(x - 1 + size, y, 2);
    Circle(x + 1 - size, y - 12, 4);

    // Signed test after the decrement: 295 is still drawn, 294 jumps back to 330.
    s.ManX = Moved(s.ManX, -1);
    if (s.ManX < 295) s.ManX = 330;
  } while (s.ManY != 10);
  s.ManY = 330;
}

void PlayDay4() {
  StageState& s = Stage();

  s.Aux = 360;
  DrawBackdrop();

  // A white ring inside the pool's rim; both outlines still take the backdrop's light green.
  SetFillStyle(InterleaveFill, 15);
  FillEllipse(499, 428, 125, 40);
  SetFillStyle(LtBkSlashFill, 1);
  FillEllipse(496, 428, 118, 40);

  DrawDayLabel("4");

  EnterTower();

  // Five bounces of the day's own, 50 px higher each; EnterTower leaves Step at 1.
  do {
    const int top = 360 - 50 * s.Step;
    do {
      BounceFrame();
      s.ManY = Moved(s.ManY, -1);
    } while (s.ManY != top);
    do {
      BounceFrame();
      s.ManY = Moved(s.ManY, 1);
    } while (s.ManY != 333);
    s.Step = Counted(s.Step, 1);
  } while (s.Step != 6);

  // Straight up into the sun at the sixth bounce's pace. The sky-blue erases cut the strokes
  // into the sun; the fall's repaint clears them.
  do {
    BounceFrame();
    s.ManY = Moved(s.ManY, -1);
  } while (s.ManY != 60);

  // Falling grey out of the sun, which is repainted every frame over the figure and its specks.
  s.Step = 1;
  do {
    SetColor(7);
    DrawManStanding();
    DrawSparks();
    Delay(2);
    SetColor(13);
    SetFillStyle(InterleaveFill, 14);
    FillEllipse(s.Aux, 60, 40, 40);
    SetColor(9);
    DrawManStanding();
    s.ManY = Moved(s.ManY, 1);
    s.Step = Counted(s.Step, 1);
  } while (s.Step != 100);

  // Falling on; from ManY 335 the sky-blue erase of the legs marks the plank and the grass.
  s.Step = 1;
  do {
    SetColor(7);
    DrawManStanding();
    DrawSparks();
    Delay(4);
    SetColor(9);
    DrawManStanding();
    s.ManY = Moved(s.ManY, 1);
    s.Step = Counted(s.Step, 1);
  } while (s.Step != 200);

  // Landing: nine dark grey figures, never erased, pile up into the smear in the plank.
  s.Step = 1;
  do {
    SetColor(8);
    DrawManStanding();
    DrawSparks();
    Delay(4);
    s.ManY = Moved(s.ManY, 1);
    s.Step = Counted(s.Step, 1);
  } while (s.Step != 10);

  RiseSmoke();
  RiseSmoke();
}

}  // namespace tarvel
