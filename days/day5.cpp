// Day 5: on a pool narrowed by a pale ring, the figure pokes the sun away with a long rod, then
// walks back out on the plank, whose end breaks off under it. Holds the day's own routines
// MoveSun and SwingRod.
#include "days/days.h"
#include "platform/graphics/graphics.h"
#include "platform/runtime/runtime.h"
#include "stage/stage.h"
#include "stage_state/stage_fields.h"

namespace tarvel {
namespace {

// One frame of the slanted rod, from its foot beside the figure to the tip (tx, ty). The rod
// and its erasure cross the figure, so the figure is drawn again afterwards; the line style is
// set back to normal width first, as every scene leaves it.
void RodFrame(int tx, int ty, std::uint16_t d) {
  const StageState& s = Stage();
  SetColor(3);
  SetLineStyle(SolidLn, 0, ThickWidth);
  Line(s.ManX + 15, 365, tx, ty);
  Delay(d);
  SetColor(9);
  Line(s.ManX + 15, 365, tx, ty);
  SetLineStyle(SolidLn, 0, NormWidth);
  SetColor(13);
  DrawManStanding();
}

// The swinging rod's tip: Size to the right of the lifted tip, half of it lower.
void SwingFrame(std::uint16_t d) {
  const StageState& s = Stage();
  RodFrame(s.ManX + 28 + s.Size, s.Aux + s.Size / 2, d);
}

// The outer 40 pixels of the plank, at PropY.
void DrawPlankPiece() {
  const StageState& s = Stage();
  Bar(s.PropX + 120, s.PropY + 10, s.PropX + 160, s.PropY + 15);
}

}  // namespace

void MoveSun() {
  StageState& s = Stage();
  do {
    SetColor(7);
    SetFillStyle(InterleaveFill, 14);
    FillEllipse(s.Aux + 400, 60, 40, 40);
    Delay(2);
    SetColor(9);
    SetFillStyle(InterleaveFill, 9);
    FillEllipse(s.Aux + 400, 60, 40, 40);
    s.Step = Counted(s.Step, 1);
    s.Aux = Moved(s.Aux, 2);
  } while (s.Step != 12);
  SetColor(7);
  SetFillStyle(InterleaveFill, 14);
  FillEllipse(s.Aux + 400, 60, 40, 40);
}

void SwingRod() {
  StageState& s = Stage();
  s.Size = 0;
  while (true) {
    SwingFrame(20);
    if (s.Size == 32) break;
    s.Size = Counted(s.Size, 1);
  }
}

void PlayDay5() {
  StageState& s = Stage();

  s.Aux = 400;
  DrawBackdrop();

  // The pale surround first, then the narrower water over it; both outlines take the light
  // green the backdrop leaves as the current colour.
  SetFillStyle(InterleaveFill, 15);
  FillEllipse(499, 428, 126, 40);
  SetFillStyle(LtBkSlashFill, 1);
  FillEllipse(496, 428, 100, 40);

  DrawDayLabel("5");

  EnterTower();

  SetColor(13);
  DrawManStanding();
  Delay(200);
  SetColor(9);
  DrawManStanding();

  // Back along the plank onto the top of the cart.
  for (int walk = 0; walk < 4; ++walk) WalkLeftInSky();

  // Raise the rod upright beside the figure. It is never erased while it grows: each frame only
  // adds the next five pixels on top.
  s.Aux = 360;
  do {
    s.Aux = Moved(s.Aux, -5);
    SetColor(3);
    SetLineStyle(SolidLn, 0, ThickWidth);
    Line(s.ManX + 16, 378, s.ManX + 16, s.Aux);
    Delay(50);
    SetLineStyle(SolidLn, 0, NormWidth);
    SetColor(13);
    DrawManStanding();
  } while (s.Aux != 80);

  // The upright rod vanishes at once. The thick style stays set; the next rod frame sets it again
  // and puts it back.
  SetColor(9);
  SetLineStyle(SolidLn, 0, ThickWidth);
  Line(s.ManX + 16, 378, s.ManX + 16, 80);

  // Lift: the rod leans slightly right and its tip rises.
  do {
    s.Aux = Moved(s.Aux, -2);
    RodFrame(s.ManX + 28, s.Aux, 40);
  } while (s.Aux != 20);

  SwingRod();

  // From here on Aux is the sun's offset from x = 400, and so also the swinging tip's base y.
  s.Aux = 0;
  s.Step = 0;
  MoveSun();

  // Two swing cycles, the second faster and starting from the far end of the first.
  s.Step = 1;
  do {
    const auto wait = static_cast<std::uint16_t>(20 - 4 * s.Step);
    do {
      SwingFrame(wait);
      s.Size = Counted(s.Size, -1);
    } while (s.Size != 10);
    s.Size = 10;
    while (true) {
      SwingFrame(wait);
      if (s.Size == 56) break;
      s.Size = Counted(s.Size, 1);
    }
    s.Step = Counted(s.Step, 1);
  } while (s.Step != 3);

  // Entered with Step 3 the first push is shorter than the second.
  MoveSun();
  s.Step = 1;
  MoveSun();

  // Pull back: the tip runs left along a fixed row, whatever Aux now holds.
  do {
    RodFrame(s.ManX + 28 + s.Size, 58, 10);
    s.Size = Counted(s.Size, -1);
  } while (s.Size != 3);

  // Upright again at full length, then erased from the top down one pixel a frame.
  s.Aux = 80;
  SetColor(3);
  SetLineStyle(SolidLn, 0, ThickWidth);
  Line(s.ManX + 16, 378, s.ManX + 16, 80);
  Delay(30);
  SetLineStyle(SolidLn, 0, NormWidth);
  SetColor(13);
  DrawManStanding();
  do {
    s.Aux = Moved(s.Aux, 1);
    SetColor(9);
    SetLineStyle(SolidLn, 0, ThickWidth);
    Line(s.ManX + 16, 80, s.ManX + 16, s.Aux);
    Delay(10);
    SetLineStyle(SolidLn, 0, NormWidth);
    SetColor(13);
    DrawManStanding();
  } while (s.Aux != 378);

  s.Step = 1;
  SetColor(9);
  DrawManStanding();
  do {
    WalkRightInSky();
    s.Step = Counted(s.Step, 1);
  } while (s.Step != 4);

  s.Step = 1;
  BounceOnPlank();

  // The plank's outer end breaks off: grass where it was, then a column to fall through.
  SetFillStyle(SolidFill, 2);
  DrawPlankPiece();
  CaptureImage(s.ManX - 5, 330, s.ManX + 16, 450);

  // Piece and figure fall together; the piece is drawn first so the figure lies over it. Its
  // grass-green erase passes over the surround's left tip, which the column puts back.
  SetColor(13);
  do {
    SetFillStyle(SolidFill, 6);
    DrawPlankPiece();
    DrawManStanding();
    Delay(3);
    SetFillStyle(SolidFill, 2);
    DrawPlankPiece();
    PutImage(s.ManX - 5, 330, s.SavedImage, NormalPut);
    s.ManY = Moved(s.ManY, 1);
    s.PropY = Moved(s.PropY, 1);
  } while (s.ManY != 410);

  // The resting piece uses the plank's own rows 0 and 5, not the falling frames' 10 and 15, so it
  // comes to lie nine pixels higher, across the figure's lower legs.
  SetFillStyle(SolidFill, 6);
  Bar(s.PropX + 120, s.PropY, s.PropX + 160, s.PropY + 5);

  Splat();
}

}  // namespace tarvel
