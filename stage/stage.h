// The stage that the days share: backdrop and day label, the figure's six poses, the walk and
// climb cycles, the cart and the diving tower with their pushes, and the tower routine.
// Every routine works on Stage() and draws straight through the graphics services.
#pragma once

#include <cstdint>
#include <string_view>

#include "stage_state/stage_state.h"

namespace tarvel {

// Backdrop: sky, sun at Aux, clouds, "DAY:", grass, pool.
void DrawBackdrop();
// The day's own character ("0" ... "7", "X") beside "DAY:", drawn straight after the backdrop.
// Leaves font 9 size 5 and colour 4 set.
void DrawDayLabel(std::string_view label);

// Poses, in the current colour and line style, at ManX/ManY with LegA/LegB.
void DrawManStanding();
void DrawManFacingRight();
void DrawManFacingLeft();
void DrawManClimbing();
void DrawManDiving();
void DrawManSwimming();

// The leg-phase rule: LegA above 2 steps down, otherwise up.
void StepLegPhase();

// Walk and climb cycles: 15 frames of 20 ms each.
void WalkRightOnGrass();
void WalkLeftOnGrass();
void WalkRightInSky();
void WalkLeftInSky();
void ClimbUpOnGrass();

// Cart and tower at PropX/PropY with ramp length Size.
void DrawCart(std::uint8_t colour);
void DrawTower(std::uint8_t colour);
void DrawTowerFilled();
void PushCartRight();
void PushTowerRight();

// The tower routine.
void EnterTower();
void ClimbRamp();
void BounceOnPlank();
void BounceFrame();
void Splat();

// A new SavedImage of the rectangle (GetMem of ImageSize, then GetImage).
void CaptureImage(int x1, int y1, int x2, int y2);

}  // namespace tarvel
