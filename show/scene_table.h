// The scenes of the show in order, with the pause and the escape check that follow each.
#pragma once

#include <cstdint>
#include <span>

namespace tarvel {

struct Scene {
  int order;  // place in the show, 1 = PlayTitles (names the scene-end snapshot)
  const char* name;
  void (*play)();
  std::uint16_t pause_ms;
  bool check_after;
};

std::span<const Scene> ShowScenes();

}  // namespace tarvel
