// The progress bar's text and its redrawing.
#include "record/progress_bar.h"

#include <algorithm>
#include <cmath>

namespace tarvel {

std::string ProgressLine(std::uint64_t done_ms, std::uint64_t total_ms, double elapsed_seconds) {
  // A run that ends early never reaches the whole; one that ran past it shows the whole.
  total_ms = std::max(total_ms, done_ms);
  const double part =
      total_ms == 0 ? 1.0 : static_cast<double>(done_ms) / static_cast<double>(total_ms);
  constexpr int kWidth = 20;
  const int filled = static_cast<int>(part * kWidth);
  char line[128];
  int n =
      std::snprintf(line, sizeof line, "recording %5.1f s / %.1f s  [%s%s]  %3d%%",
                    static_cast<double>(done_ms) / 1000.0, static_cast<double>(total_ms) / 1000.0,
                    std::string(static_cast<std::size_t>(filled), '#').c_str(),
                    std::string(static_cast<std::size_t>(kWidth - filled), '.').c_str(),
                    static_cast<int>(part * 100.0));
  // The pace is known after a moment of work; before that there is no estimate.
  if (done_ms > 0 && done_ms < total_ms && elapsed_seconds >= 0.5 && n > 0) {
    const double left =
        elapsed_seconds * static_cast<double>(total_ms - done_ms) / static_cast<double>(done_ms);
    std::snprintf(line + n, sizeof line - static_cast<std::size_t>(n), "  %.0f s left",
                  std::ceil(left));
  }
  return line;
}

ProgressBar::ProgressBar(std::FILE* out, std::uint64_t total_ms) : out_(out), total_ms_(total_ms) {}

void ProgressBar::Update(std::uint64_t done_ms) {
  const Clock::time_point now = Clock::now();
  if (drawn_ && now - last_draw_ < std::chrono::milliseconds(100)) return;
  const double elapsed = std::chrono::duration<double>(now - start_).count();
  std::fprintf(out_, "\r%s\033[K", ProgressLine(done_ms, total_ms_, elapsed).c_str());
  std::fflush(out_);
  last_draw_ = now;
  drawn_ = true;
}

void ProgressBar::Clear() {
  if (!drawn_) return;
  std::fputs("\r\033[K", out_);
  std::fflush(out_);
  drawn_ = false;
}

}  // namespace tarvel
