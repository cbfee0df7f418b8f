// A one-line progress bar on a terminal: show time done of the whole, the percentage and the
// time left at the pace so far, redrawn at most ten times a second and cleared at the end. It
// fits the terminal's width as it stands at each redraw, so that it never wraps (a wrapped line
// leaves a copy behind at every redraw).
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

namespace tarvel {

// The bar's text for done_ms of total_ms after elapsed seconds of work, e.g.
// "recording  63.9 s / 255.7 s  [#####...............]   24%  19 s left", in fewer than columns
// characters (the last column stays free: writing there wraps on some terminals). Narrower, the
// bar shrinks to 5 cells, then the parts go in turn (the bar, the time left, the show times);
// below 20 columns it is the percentage alone.
std::string ProgressLine(std::uint64_t done_ms, std::uint64_t total_ms, double elapsed_seconds,
                         int columns = 80);

// The columns of the terminal that out is, or 80 when it does not say.
int TerminalColumns(std::FILE* out);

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
