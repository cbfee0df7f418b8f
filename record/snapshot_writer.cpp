// The snapshot writer.
#include "record/snapshot_writer.h"

#include <algorithm>
#include <cstdio>

#include "display/frame_rule.h"
#include "record/png_writer.h"

namespace tarvel {
namespace {

class SnapshotWriter : public RunObserver {
 public:
  SnapshotWriter(std::string dir, bool scene_ends, std::vector<std::uint64_t> at_times)
      : dir_(std::move(dir)), scene_ends_(scene_ends), at_(std::move(at_times)) {
    std::sort(at_.begin(), at_.end());
    at_.erase(std::unique(at_.begin(), at_.end()), at_.end());
    if (!dir_.empty() && dir_.back() != '/') dir_ += '/';
  }

  void OnScreenSpan(std::uint64_t begin_ms, std::uint64_t end_ms, std::string_view) override {
    while (next_ < at_.size() && at_[next_] < begin_ms) ++next_;  // times no wait covers
    while (next_ < at_.size() && SpanCovers(begin_ms, end_ms, at_[next_])) {
      Write("at-" + std::to_string(at_[next_]) + ".png");
      ++next_;
    }
  }
  void OnSceneEnd(int order, std::string_view scene) override {
    if (!scene_ends_) return;
    char prefix[8];
    std::snprintf(prefix, sizeof prefix, "%02d-", order);
    Write(prefix + std::string(scene) + ".png");
  }
  void OnCloseGraph() override {
    if (scene_ends_) Write("closegraph.png");
  }

 private:
  void Write(const std::string& name) {
    if (!WriteScreenPng(dir_ + name)) {
      std::fprintf(stderr, "tarvel: cannot write snapshot %s%s\n", dir_.c_str(), name.c_str());
    }
  }
  std::string dir_;
  bool scene_ends_;
  std::vector<std::uint64_t> at_;
  std::size_t next_ = 0;
};

}  // namespace

std::unique_ptr<RunObserver> MakeSnapshotWriter(const std::string& dir, bool scene_ends,
                                                std::vector<std::uint64_t> at_times) {
  return std::make_unique<SnapshotWriter>(dir, scene_ends, std::move(at_times));
}

}  // namespace tarvel
