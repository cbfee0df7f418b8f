// The --window-stats line. Depends on pacing.h for its times and on standard error.
#include "machines/window/window_stats.h"

#include <cstdio>

namespace tarvel {

// A negative first_wait_at_ means no wait has begun, so the first call fixes both starting marks
// and later calls change neither. The played time therefore also counts the gaps between waits.
void WindowStats::WaitStarted(Nanos now, std::uint64_t begin_ms) {
  if (first_wait_at_ >= 0) return;
  first_wait_at_ = now;
  first_show_ms_ = begin_ms;
}

void WindowStats::Presented(Nanos lateness) {
  // The comparison is strict: a picture exactly 2 ms late still counts as on time.
  if (lateness > kLatePresent) ++late_presents_;
  ++presents_;
}

void WindowStats::PrintOnce(Nanos refresh_period) {
  if (!opened_ || printed_) return;
  printed_ = true;
  // Without a first wait this is 0, and the rates below then print 0.0 instead of dividing by it.
  // With 120 presents in 2 s the line says 60.0 per second.
  const double played =
      first_wait_at_ >= 0 ? static_cast<double>(last_wait_end_ - first_wait_at_) / 1e9 : 0.0;
  const double show = static_cast<double>(last_show_ms_ - first_show_ms_) / 1e3;
  // The period is in nanoseconds and must not be zero: 16,666,667 prints as 60 Hz.
  const double hz = static_cast<double>(kSecond) / static_cast<double>(refresh_period);
  std::fprintf(stderr,
               "tarvel: window: show time %.3f s in %.3f s of wall time; %llu presents (%.1f per "
               "second) on a %.0f Hz display through the %s, %llu more than %lld ms late; %llu "
               "wake-ups (%.1f per second)\n",
               show, played, static_cast<unsigned long long>(presents_),
               played > 0 ? static_cast<double>(presents_) / played : 0.0, hz, path_name_,
               static_cast<unsigned long long>(late_presents_),
               static_cast<long long>(kLatePresent / kMillisecond),
               static_cast<unsigned long long>(wakes_),
               played > 0 ? static_cast<double>(wakes_) / played : 0.0);
  std::fflush(stderr);
}

}  // namespace tarvel
