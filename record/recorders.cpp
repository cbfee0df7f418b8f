// The trace and the snapshots.
#include "record/recorders.h"

#include <algorithm>
#include <cstdio>

#include "record/frame_hash.h"
#include "record/png_writer.h"

namespace tarvel {
namespace {

// Two observers of a run: one prints a tab-separated line per event, the other saves the screen as
// PNGs at scene ends, when graphics closes and at listed times. Both take the screen as it stands
// during the call, so the run must report a span while its picture is still up. Trace lines pass
// through Line, which does nothing once OnFinish has closed the file; pictures pass through Write,
// which reports a failure and lets the run go on.
class TraceWriter : public RunObserver {
 public:
  explicit TraceWriter(std::FILE* f) : f_(f) {
    // Must come before the first output on the stream, as setvbuf requires. Lines then collect in
    // a 64 KiB buffer until it fills or the file is closed.
    std::setvbuf(f_, nullptr, _IOFBF, 1 << 16);
    std::fputs("t_ms\tevent\targ\tscene\thash\n", f_);
  }
  // OnFinish may have run already; it leaves f_ null, so the file is closed once.
  ~TraceWriter() override { OnFinish(); }

  void OnEvent(std::uint64_t t_ms, std::string_view event, std::string_view arg,
               std::string_view scene) override {
    Line(t_ms, event, arg, scene, "-");
  }
  void OnScreenSpan(std::uint64_t begin_ms, std::uint64_t end_ms, std::string_view scene) override {
    // The arg column holds the wait's length: a span from 1200 to 1500 gives a line at 1200 with
    // arg 300.
    const std::string ms = std::to_string(end_ms - begin_ms);
    Line(begin_ms, "delay", ms, scene, ScreenHashHex());
  }
  void OnFinish() override {
    if (f_ != nullptr) {
      std::fclose(f_);
      f_ = nullptr;
    }
  }

 private:
  void Line(std::uint64_t t, std::string_view event, std::string_view arg, std::string_view scene,
            std::string_view hash) {
    if (f_ == nullptr) return;
    // Each text is printed with its length because a string_view need not end in a null character.
    std::fprintf(f_, "%llu\t%.*s\t%.*s\t%.*s\t%.*s\n", static_cast<unsigned long long>(t),
                 static_cast<int>(event.size()), event.data(), static_cast<int>(arg.size()),
                 arg.data(), static_cast<int>(scene.size()), scene.data(),
                 static_cast<int>(hash.size()), hash.data());
  }
  std::FILE* f_;
};

class SnapshotWriter : public RunObserver {
 public:
  SnapshotWriter(std::string dir, bool scene_ends, std::vector<std::uint64_t> at_times)
      : dir_(std::move(dir)), scene_ends_(scene_ends), at_(std::move(at_times)) {
    // Sorted and without duplicates, so that next_ can pass over the list once and a time listed
    // twice gives one picture.
    std::sort(at_.begin(), at_.end());
    at_.erase(std::unique(at_.begin(), at_.end()), at_.end());
    if (!dir_.empty() && dir_.back() != '/') dir_ += '/';
  }

  void OnScreenSpan(std::uint64_t begin_ms, std::uint64_t end_ms, std::string_view) override {
    while (next_ < at_.size() && at_[next_] < begin_ms) ++next_;  // times no wait covers
    // The end is left out: with 100 and 200 listed, a span from 100 to 200 writes at-100.png and
    // leaves 200 to the span that begins there.
    while (next_ < at_.size() && at_[next_] < end_ms) {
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

std::unique_ptr<RunObserver> MakeTraceWriter(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "w");
  if (f == nullptr) return nullptr;
  return std::make_unique<TraceWriter>(f);
}

std::unique_ptr<RunObserver> MakeSnapshotWriter(const std::string& dir, bool scene_ends,
                                                std::vector<std::uint64_t> at_times) {
  return std::make_unique<SnapshotWriter>(dir, scene_ends, std::move(at_times));
}

}  // namespace tarvel
