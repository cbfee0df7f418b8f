// The progress bar's text and its redrawing.
#include "record/progress_bar.h"

#include <algorithm>
#include <cmath>

#if __has_include(<sys/ioctl.h>)
#include <sys/ioctl.h>
#endif

namespace tarvel {

std::string ProgressLine(std::uint64_t done_ms, std::uint64_t total_ms, double elapsed_seconds,
                         int columns) {
  // A run that ends early never reaches the whole; one that ran past it shows the whole.
  total_ms = std::max(total_ms, done_ms);
  const double part =
      total_ms == 0 ? 1.0 : static_cast<double>(done_ms) / static_cast<double>(total_ms);
  char text[64];
  std::snprintf(text, sizeof text, "%3d%%", static_cast<int>(part * 100.0));
  const std::string percent = text;
  if (columns < 20) return percent.substr(percent.find_first_not_of(' '));
  std::snprintf(text, sizeof text, "recording %5.1f s / %.1f s",
                static_cast<double>(done_ms) / 1000.0, static_cast<double>(total_ms) / 1000.0);
  const std::string times = text;
  // The pace is known after a moment of work; before that there is no estimate.
  std::string left;
  if (done_ms > 0 && done_ms < total_ms && elapsed_seconds >= 0.5) {
    const double seconds =
        elapsed_seconds * static_cast<double>(total_ms - done_ms) / static_cast<double>(done_ms);
    std::snprintf(text, sizeof text, "  %.0f s left", std::ceil(seconds));
    left = text;
  }
  const auto room = static_cast<std::size_t>(columns - 1);
  const std::string tail = "  " + percent + left;
  // The bar, "  [###...]", as wide as the room left allows, up to 20 cells.
  constexpr std::size_t kWidest = 20, kNarrowest = 5, kFrame = 4;
  const std::size_t others = times.size() + tail.size();
  if (others + kFrame + kNarrowest <= room) {
    const std::size_t width = std::min(kWidest, room - others - kFrame);
    const auto filled = static_cast<std::size_t>(part * static_cast<double>(width));
    return times + "  [" + std::string(filled, '#') + std::string(width - filled, '.') + "]" + tail;
  }
  // Then the parts go in turn: the time left, the show times.
  const std::string bare = percent.substr(percent.find_first_not_of(' '));
  for (const std::string& line : {times + tail, times + "  " + percent, bare + left}) {
    if (line.size() <= room) return line;
  }
  return bare;
}

int TerminalColumns(std::FILE* out) {
#if __has_include(<sys/ioctl.h>) && defined(TIOCGWINSZ)
  winsize size{};
  if (::ioctl(::fileno(out), TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
#else
  (void)out;
#endif
  return 80;
}

ProgressBar::ProgressBar(std::FILE* out, std::uint64_t total_ms) : out_(out), total_ms_(total_ms) {}

void ProgressBar::Update(std::uint64_t done_ms) {
  const Clock::time_point now = Clock::now();
  if (drawn_ && now - last_draw_ < std::chrono::milliseconds(100)) return;
  const double elapsed = std::chrono::duration<double>(now - start_).count();
  // The width is looked at each time: the terminal may have been resized since.
  std::fprintf(out_, "\r%s\033[K",
               ProgressLine(done_ms, total_ms_, elapsed, TerminalColumns(out_)).c_str());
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
