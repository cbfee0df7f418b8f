// The nine days, each a fixed script over the stage.
#pragma once

#include <cstdint>

namespace tarvel {

void PlayDay0();
void PlayDay1();
void PlayDay2();
void PlayDay3();
void PlayDay4();
void PlayDay5();
void PlayDay6();
void PlayDay7();
void PlayDayX();

// Day 2's own routines.
void FlashMan(std::uint16_t ms);
void DropPlank();

// Day 3's rock.
void DrawRock(std::uint8_t colour);

// Day 4's specks and smoke (the only users of Random).
void DrawSparks();
void RiseSmoke();

// Day 5's sun push and rod swing.
void MoveSun();
void SwingRod();

// Day 7's opening, shared with day X, and its chasing wedge.
void DiveFromTower();
void DrawWedge();

}  // namespace tarvel
