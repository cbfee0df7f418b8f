// The scenes of the show in order, with the pause and the escape check that follow each, and the
// chapters a viewer moves through: one for each scene, from the show time it begins.
#pragma once

#include <cstdint>
#include <span>

#include "player/chapters.h"

namespace tarvel {

struct Scene {
  int order;  // place in the show, 1 = PlayTitles (names the scene-end snapshot)
  const char* name;
  void (*play)();
  std::uint16_t pause_ms;
  bool check_after;
  // Its chapter: the name options take, the label a viewer reads, and the show time the scene
  // begins in a whole run (held to a headless run by the tests).
  const char* chapter;
  const char* label;
  std::uint64_t start_ms;
};

// The show time of a whole run: the farewell's closing of the screen.
inline constexpr std::uint64_t kShowLengthMs = 255725;

std::span<const Scene> ShowScenes();
// One chapter for each scene, in show order; the last ends at kShowLengthMs.
std::span<const Chapter> ShowChapters();

}  // namespace tarvel
