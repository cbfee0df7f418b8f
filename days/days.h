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

}  // namespace tarvel
