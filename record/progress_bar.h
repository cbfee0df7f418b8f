// A one-line progress bar on a terminal: show time done of the whole, the percentage and the
// time left at the pace so far, redrawn at most ten times a second and cleared at the end.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

namespace tarvel {

// The bar's text for done_ms of total_ms after elapsed seconds of work, e.g.
// "recording  63.9 s / 255.7 s  [#####...............]   24%  19 s left".
std::string ProgressLine(std::uint64_t done_ms, std::uint64_t total_ms, double elapsed_seconds);

class ProgressBar {
 public:
  ProgressBar(std::FILE* out, std::uint64_t total_ms);
  // Redraws when the last drawing is at least 100 ms old.
  void Update(std::uint64_t done_ms);
  // Removes the bar from the line. Idempotent.
  void Clear();

 private:
  using Clock = std::chrono::steady_clock;
  std::FILE* out_;
  std::uint64_t total_ms_;
  Clock::time_point start_ = Clock::now();
  Clock::time_point last_draw_{};
  bool drawn_ = false;
};

}  // namespace tarvel
