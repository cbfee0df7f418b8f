// Day 3: four ever higher bounces on the plank, and a rock from the sky that rides the last one
// down and drives the figure into the plank. Holds the day's own routine DrawRock.
#include "days/days.h"
#include "platform/graphics/graphics.h"
#include "platform/runtime/runtime.h"
#include "stage/stage.h"
#include "stage_state/stage_fields.h"

namespace tarvel {
namespace {

// A bounce frame with the rock. The rise erases the rock before the figure and the descent the
// figure before the rock; both erase in the sky colour, so the order leaves no trace, but it is
// kept as the show has it.
void RiseFrame() {
  const StageState& s = Stage();
  SetColor(13);
  DrawManStanding();
  DrawRock(8);
  Delay(static_cast<std::uint16_t>(9 - s.Step));
  SetColor(9);
  DrawRock(9);
  DrawManStanding();
}

void FallFrame(std::uint16_t ms) {
  SetColor(13);
  DrawManStanding();
  DrawRock(8);
  Delay(ms);
  SetColor(9);
  DrawManStanding();
  DrawRock(9);
}

// The rock waits above the screen through the first three bounces and falls 1 px a frame in the
// fourth; the test is on the unsigned counter.
void MoveRockInLastBounce() {
  StageState& s = Stage();
  if (s.Step > 3) s.PropY = Moved(s.PropY, 1);
}

}  // namespace

void DrawRock(std::uint8_t colour) {
  const StageState& s = Stage();
  SetColor(colour);
  SetFillStyle(SolidFill, colour);
  FillEllipse(s.ManX + 15, s.PropY, 9, 7);
}

void PlayDay3() {
  StageState& s = Stage();

  s.Aux = 250;
  DrawBackdrop();
  DrawDayLabel("3");

  EnterTower();

  // The tower no longer needs PropY: it becomes the rock's centre, 20 px above the screen, where
  // drawing it is clipped away entirely.
  s.PropY = -20;

  // Each bounce stops on exact equality after the move, reached one pixel at a time, so the
  // stop rows themselves are not drawn; the figure drifts 1 px right at each top.
  do {
    const int top = 360 - 50 * s.Step;
    do {
      RiseFrame();
      s.ManY = Moved(s.ManY, -1);
      MoveRockInLastBounce();
    } while (s.ManY != top);
    s.ManX = Moved(s.ManX, 1);
    do {
      FallFrame(static_cast<std::uint16_t>(9 - s.Step));
      s.ManY = Moved(s.ManY, 1);
      MoveRockInLastBounce();
    } while (s.ManY != 333);
    s.Step = Counted(s.Step, 1);
  } while (s.Step != 5);

  // The rock falls twice as fast as the figure and knocks it down through the plank. The erases
  // stay in the sky colour below row 378, so the sinking figure leaves light blue marks on the
  // plank and the grass; the splat covers most of them.
  s.Step = 1;
  do {
    FallFrame(3);
    s.ManY = Moved(s.ManY, 1);
    s.PropY = Moved(s.PropY, 2);
    s.Step = Counted(s.Step, 1);
  } while (s.Step != 18);

  Splat();
}

}  // namespace tarvel
