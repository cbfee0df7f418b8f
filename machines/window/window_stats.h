// The window's statistics for --window-stats: the wall time the waits took against the show time
// they covered, the presents made and the wake-ups, as one line on standard error. Depends only on
// pacing.h for its times.
#pragma once

#include <cstdint>

#include "player/pacing.h"

namespace tarvel {

// A present made this long after it fell due counts as late.
inline constexpr Nanos kLatePresent = 2 * kMillisecond;

class WindowStats {
 public:
  // A window opened, showing pictures through the way named.
  void Opened(const char* path_name) {
    path_name_ = path_name;
    opened_ = true;
  }
  // A wait for show time from begin_ms started at now; only the first one counts.
  void WaitStarted(Nanos now, std::uint64_t begin_ms);
  // A wait ended at now, having reached show time end_ms.
  void WaitEnded(Nanos now, std::uint64_t end_ms) {
    last_wait_end_ = now;
    last_show_ms_ = end_ms;
  }
  // A picture was presented, lateness after it fell due.
  void Presented(Nanos lateness);
  // The machine woke from a sleep.
  void Woke() { ++wakes_; }
  // Prints the line, once, and only when a window was opened; refresh_period is the display's.
  void PrintOnce(Nanos refresh_period);

 private:
  const char* path_name_ = "";
  bool opened_ = false;
  bool printed_ = false;
  // From the start of the first wait to the end of the last.
  Nanos first_wait_at_ = -1;
  Nanos last_wait_end_ = 0;
  std::uint64_t first_show_ms_ = 0;
  std::uint64_t last_show_ms_ = 0;
  std::uint64_t presents_ = 0;
  std::uint64_t late_presents_ = 0;
  std::uint64_t wakes_ = 0;
};

}  // namespace tarvel
