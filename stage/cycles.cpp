// The leg-phase rule, the two-half cycle and the five walk and climb routines built on them.
#include "platform/graphics/graphics.h"
#include "platform/runtime/runtime.h"
#include "stage/cycle.h"
#include "stage/stage.h"
#include "stage_state/stage_fields.h"

namespace tarvel {

void StepLegPhase() {
  StageState& s = Stage();
  if (s.LegA > 2) {
    s.LegA = Counted(s.LegA, -1);
  } else {
    s.LegA = Counted(s.LegA, 1);
  }
}

void RunCycle(void (*move)(), FirstHalf first_half, void (*frame)()) {
  StageState& s = Stage();

  // The loop stops on LegB = 18 only after drawing it: 9 frames, LegB 10 to 18.
  s.LegB = 10;
  for (;;) {
    move();
    if (first_half == FirstHalf::kLegRule) StepLegPhase();
    frame();
    if (s.LegB == 18) break;
    s.LegB = Counted(s.LegB, 1);
  }

  // LegA restarts at 5 whatever the first half left, so the back foot jumps between frames 9
  // and 10 (by how much depends on the routine).
  s.LegA = 5;
  for (;;) {
    move();
    s.LegB = Counted(s.LegB, -1);
    frame();
    if (s.LegA == 10) break;
    s.LegA = Counted(s.LegA, 1);
  }
}

namespace {

void MoveRight() {
  Stage().ManX = Moved(Stage().ManX, 1);
}
void MoveLeft() {
  Stage().ManX = Moved(Stage().ManX, -1);
}
void MoveUp() {
  Stage().ManY = Moved(Stage().ManY, -1);
}

// One frame: the pose in the figure's colour, 20 ms, the same pose in the erase colour. The erase
// colour is where the figure is meant to be, not what the screen holds under it.
template <void (*Pose)(), int kEraseColour>
void WalkFrame() {
  SetColor(13);
  Pose();
  Delay(20);
  SetColor(kEraseColour);
  Pose();
}

}  // namespace

void WalkRightOnGrass() {
  RunCycle(MoveRight, FirstHalf::kLegRule, WalkFrame<DrawManFacingRight, 2>);
}

// This walk has always skipped the leg rule in its first half: the foot at ManX+LegA slides left
// with the body while the other stays planted, then jumps 6 px left when LegA is reset to 5.
// Kept, because every left walk on the grass in the days is this shuffle.
void WalkLeftOnGrass() {
  RunCycle(MoveLeft, FirstHalf::kKeepLegA, WalkFrame<DrawManFacingLeft, 2>);
}

void WalkRightInSky() {
  RunCycle(MoveRight, FirstHalf::kLegRule, WalkFrame<DrawManFacingRight, 9>);
}

void WalkLeftInSky() {
  RunCycle(MoveLeft, FirstHalf::kLegRule, WalkFrame<DrawManFacingLeft, 9>);
}

void ClimbUpOnGrass() {
  RunCycle(MoveUp, FirstHalf::kLegRule, WalkFrame<DrawManClimbing, 2>);
}

}  // namespace tarvel
