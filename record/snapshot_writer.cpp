// The snapshot writer.
#include "record/snapshot_writer.h"

#include <algorithm>
#include <cstdio>

#include "display/frame_rule.h"
#include "platform/runtime/printable.h"
#include "record/png_writer.h"

namespace tarvel {

// Saves the screen at scene ends, when graphics closes and at listed show times, and names at the
// end the times that were missed. OnScreenSpan walks the sorted list with next_ and marks in
// taken_ what it has covered; OnSeek moves next_ but leaves taken_ alone, so a time covered before
// a seek is not reported as missed. The pictures go through Write, where a failure is reported and
// the show goes on.
std::string SceneSnapshotName(int order, std::string_view scene) {
  char prefix[16];
  std::snprintf(prefix, sizeof prefix, "%02d-", order);
  std::string name = prefix;
  name += scene;
  name += ".png";
  return name;
}

std::string AtSnapshotName(std::uint64_t t_ms) {
  std::string name = "at-";
  name += std::to_string(t_ms);
  name += ".png";
  return name;
}

SnapshotWriter::SnapshotWriter(std::string dir, bool scene_ends,
                               std::vector<std::uint64_t> at_times)
    : dir_(std::move(dir)), scene_ends_(scene_ends), at_(std::move(at_times)) {
  // The order serves both the walk in OnScreenSpan and the binary search in OnSeek.
  std::sort(at_.begin(), at_.end());
  at_.erase(std::unique(at_.begin(), at_.end()), at_.end());
  // Sized only after the duplicates are gone, so that its indices match those of at_.
  taken_.assign(at_.size(), false);
  if (!dir_.empty() && dir_.back() != '/') dir_ += '/';
}

void SnapshotWriter::OnEvent(std::uint64_t t_ms, std::string_view, std::string_view,
                             std::string_view) {
  // The maximum, because after a seek backwards the times reported can be smaller than those
  // already seen.
  end_ms_ = std::max(end_ms_, t_ms);
}

void SnapshotWriter::OnScreenSpan(std::uint64_t begin_ms, std::uint64_t end_ms, std::string_view) {
  end_ms_ = std::max(end_ms_, end_ms);
  while (next_ < at_.size() && at_[next_] < begin_ms) ++next_;
  while (next_ < at_.size() && SpanCovers(begin_ms, end_ms, at_[next_])) {
    Write(AtSnapshotName(at_[next_]));
    // Marked even when the write failed: Write has reported that, and OnFinish must not call the
    // time missed as well.
    taken_[next_++] = true;
  }
}

void SnapshotWriter::OnSeek(std::uint64_t target_ms) {
  // The first listed time not before the target: with 100, 200 and 300 listed, a seek to 200 sets
  // next_ to 1, so 200 and 300 are written again when played.
  next_ =
      static_cast<std::size_t>(std::lower_bound(at_.begin(), at_.end(), target_ms) - at_.begin());
}

void SnapshotWriter::OnSceneEnd(int order, std::string_view scene) {
  if (scene_ends_) Write(SceneSnapshotName(order, scene));
}

void SnapshotWriter::OnCloseGraph() {
  if (scene_ends_) Write(kCloseGraphSnapshotName);
}

void SnapshotWriter::OnFinish() {
  // Not a failure: the show never came to these times (or a seek went past them).
  std::string times;
  for (std::size_t i = 0; i < at_.size(); ++i) {
    if (taken_[i]) continue;
    if (!times.empty()) times += ", ";
    times += std::to_string(at_[i]);
    taken_[i] = true;  // said once
  }
  if (times.empty()) return;
  std::fprintf(stderr, "tarvel: no snapshot at %s ms: the show ended at %llu ms\n", times.c_str(),
               static_cast<unsigned long long>(end_ms_));
  std::fflush(stderr);
}

void SnapshotWriter::Write(const std::string& name) {
  std::string why;
  if (!WriteScreenPng(dir_ + name, why)) {
    // Cut short by a signal that ends the show (a FIFO nobody reads): lost, and said so, but
    // the ending is the signal's.
    failed_ = failed_ || EndRequested() == 0;
    std::fprintf(stderr, "tarvel: snapshot %s failed: %s\n", Printable(dir_ + name).c_str(),
                 why.c_str());
    std::fflush(stderr);
  }
}

}  // namespace tarvel
