// Snapshots of the screen as palette PNGs: at scene ends and when graphics closes, and at listed
// show times by the frame rule.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/run.h"

namespace tarvel {

// The names of the snapshots: NN-Scene.png by show order, closegraph.png, at-MS.png.
std::string SceneSnapshotName(int order, std::string_view scene);
inline constexpr const char* kCloseGraphSnapshotName = "closegraph.png";
std::string AtSnapshotName(std::uint64_t t_ms);

class SnapshotWriter : public RunObserver {
 public:
  // Scene-end snapshots and closegraph.png when scene_ends, and at-MS.png for each listed show
  // time, in dir (empty: the current directory).
  SnapshotWriter(std::string dir, bool scene_ends, std::vector<std::uint64_t> at_times);

  void OnEvent(std::uint64_t t_ms, std::string_view event, std::string_view arg,
               std::string_view scene) override;
  void OnScreenSpan(std::uint64_t begin_ms, std::uint64_t end_ms, std::string_view scene) override;
  void OnSceneEnd(int order, std::string_view scene) override;
  void OnCloseGraph() override;
  // The listed times from the target on are taken again as the show plays through them: the
  // last pass's picture is the one left.
  void OnSeek(std::uint64_t target_ms) override;
  // Says in one line which listed times the show never played through.
  void OnFinish() override;

  // True when some snapshot could not be written (each said so in one line and left nothing),
  // other than one a signal that ends the show cut short.
  bool failed() const { return failed_; }

 private:
  void Write(const std::string& name);

  std::string dir_;
  bool scene_ends_;
  std::vector<std::uint64_t> at_;
  std::vector<bool> taken_;   // for each listed time, whether a wait has covered it
  std::size_t next_ = 0;      // the first listed time at or after the show time reported
  std::uint64_t end_ms_ = 0;  // the latest show time seen
  bool failed_ = false;
};

}  // namespace tarvel
