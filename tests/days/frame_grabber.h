// Test helper for the days: copies of the screen at chosen show times, and PNG snapshots of them
// for looking at (written only when TARVEL_SNAPSHOT_DIR names a folder).
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/graphics/graphics.h"
#include "platform/runtime/run.h"
#include "record/png_writer.h"

namespace tarvel::testing {

// Writes the current screen as <TARVEL_SNAPSHOT_DIR>/<name>.png; does nothing when unset.
inline void SnapshotIfWanted(const std::string& name) {
  const char* dir = std::getenv("TARVEL_SNAPSHOT_DIR");
  if (dir != nullptr && *dir != '\0') WriteScreenPng(std::string(dir) + "/" + name + ".png");
}

// Number of pixels of colour `colour` in the rectangle (inclusive corners).
inline int CountColour(int x1, int y1, int x2, int y2, int colour) {
  int n = 0;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) n += GetPixel(x, y) == colour ? 1 : 0;
  return n;
}

// Keeps the screen as it is shown at each requested moment (show time relative to `base`).
class FrameGrabber : public RunObserver {
 public:
  struct Shot {
    std::uint64_t t_ms;
    std::string name;
    std::vector<std::uint8_t> pixels;  // empty until the moment has been shown
  };

  FrameGrabber(std::uint64_t base, const std::vector<std::pair<std::uint64_t, std::string>>& at)
      : base_(base) {
    for (const auto& [t, name] : at) shots_.push_back({t, name, {}});
  }

  void OnScreenSpan(std::uint64_t begin_ms, std::uint64_t end_ms, std::string_view) override {
    for (Shot& shot : shots_) {
      const std::uint64_t t = base_ + shot.t_ms;
      if (shot.pixels.empty() && begin_ms <= t && t < end_ms) {
        shot.pixels.assign(FramePixels(), FramePixels() + kScreenPixels);
        SnapshotIfWanted(shot.name);
      }
    }
  }

  const Shot& shot(std::string_view name) const {
    for (const Shot& s : shots_)
      if (s.name == name) return s;
    return shots_.front();
  }
  bool taken(std::string_view name) const { return !shot(name).pixels.empty(); }
  int pixel(std::string_view name, int x, int y) const {
    return shot(name)
        .pixels[static_cast<std::size_t>(y) * kScreenWidth + static_cast<std::size_t>(x)];
  }

 private:
  std::uint64_t base_;
  std::vector<Shot> shots_;
};

}  // namespace tarvel::testing
