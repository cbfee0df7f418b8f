// The greetings: the fixed list of texts and the scroller that slides them past the swimmer.
#pragma once

#include <array>
#include <string>

namespace tarvel {

inline constexpr int kGreetingCount = 58;
// "GREETINGS:", 56 names of (fictional) groups, "You...".
extern const std::array<const char*, kGreetingCount> GreetingList;

void PlayGreetings();
// Scrolls one text across the band; keeps its own copy.
void ScrollGreeting(std::string text);
// Draws the current text twice, 1 px apart, and moves PropX 3 px left.
void DrawScrollText(std::string text);

}  // namespace tarvel
