// Pacing of the machines that keep show time to a wall clock (the window and the page): when a
// wait ends, when the next present and the next look at the window's events fall due, and so when
// to wake. Pure arithmetic on times in nanoseconds of one monotonic clock; the caller reads the
// clock and sleeps. Depends on nothing else.
//
// Every wait ends at an absolute deadline, anchor + show time / speed, so sleep overshoot never
// accumulates. The first wait sets the anchor; after a stall the anchor moves up to now.
#pragma once

#include <cstdint>

namespace tarvel {

using Nanos = std::int64_t;

inline constexpr Nanos kMillisecond = 1'000'000;
inline constexpr Nanos kSecond = 1'000'000'000;
// Further behind than this, the process was stopped (suspended, debugger): start over from now
// instead of racing through the missed show time.
inline constexpr Nanos kStallLimit = 250 * kMillisecond;
// Longest time between two looks at the window's events, which is also how late a typed key can
// reach the show.
inline constexpr Nanos kPumpInterval = 5 * kMillisecond;
// Longest time one look at the window's events takes events from SDL's queue; the rest wait for
// the next look.
inline constexpr Nanos kPumpBudget = 2 * kMillisecond;
// The refresh period taken when the display does not tell its own.
inline constexpr Nanos kDefaultRefreshPeriod = kSecond / 60;
// Longest sleep that only the window's events end (see QuietUntil). A signal does not end one
// (the window system's wait goes on after it), so this is how late a Ctrl-C can be seen.
inline constexpr Nanos kLongestQuietSleep = 100 * kMillisecond;

class Pacer {
 public:
  // A speed of 0 or less plays at speed 1.
  explicit Pacer(double speed) : speed_(speed > 0 ? speed : 1.0) {}

  // Show time.

  // Wall time that show_ms of show time takes at the chosen speed.
  Nanos WallSpan(std::uint64_t show_ms) const;
  bool anchored() const { return anchored_; }
  // The show time (in microseconds) that the clock's now stands for; 0 before the anchor.
  std::uint64_t ShowTimeAt(Nanos now) const;
  // Where show time show_ms falls on the clock; only once anchored.
  Nanos DeadlineOf(std::uint64_t show_ms) const { return anchor_ + WallSpan(show_ms); }
  // When now is more than kStallLimit past the deadline of show_ms, moves the anchor so that
  // deadline is now, and returns true.
  bool ReanchorIfStalled(Nanos now, std::uint64_t show_ms);
  // Show time stood still for `by` (a pause, a hidden page): everything after moves that much
  // later.
  void Postpone(Nanos by) { anchor_ += by; }
  // Show time jumped to show_ms (a seek): now stands for it, and a present is due at once, so
  // the window shows that moment's picture at the next look. Before the anchor, nothing: the
  // first wait anchors its own start.
  void Jump(Nanos now, std::uint64_t show_ms);
  // The start of a wait for show time [begin_ms, end_ms): the first one anchors begin_ms at now;
  // then a stall re-anchors. Returns the deadline of end_ms.
  Nanos StartWait(Nanos now, std::uint64_t begin_ms, std::uint64_t end_ms);

  // Presents.

  // The display's refresh period, and whether presents wait for its blank.
  void SetRefresh(Nanos period, bool vsync);
  Nanos refresh_period() const { return refresh_period_; }
  // One refresh after the last present; with vsync a little earlier, as the present itself waits
  // for the blank and asking early lets it catch the next one instead of the one after.
  Nanos NextPresentDue() const;
  bool PresentDue(Nanos now) const { return now >= NextPresentDue(); }
  // A picture not yet shown was seen at now (only the first sighting counts).
  void PictureWaiting(Nanos now);
  // When the present made at now fell due: its refresh, or later if the picture came later.
  Nanos PresentFellDue(Nanos now) const;
  // A present ended at `at`: the next one is due a refresh later.
  void Presented(Nanos at);
  // The picture turned out to be the one shown: nothing was presented, the refresh is still free.
  void NothingPresented() { waiting_since_ = -1; }

  // Events and waking.

  // True when the window's events are due a look at now; the next look is then due an interval
  // later.
  bool TakePumpDue(Nanos now);
  // The next refresh tick after now. The window wakes once per display refresh, not per Delay:
  // at a tick the show runs through every Delay that has ended by then (their waits return at
  // once), and the Delay that still stands presents the picture of that moment. Ticks fall a
  // refresh period apart from the first wait on, so presents at consecutive ticks are each due.
  Nanos NextTick(Nanos now) const;
  // The last tick at or before now (the first wait's start before that).
  Nanos TickAtOrBefore(Nanos now) const;
  // When a wait from started to deadline wakes next: at the next tick, or at the deadline itself
  // when that comes first, the picture is settled (it stays as shown until the wait ends, so no
  // refresh needs the wait to stand until the tick) and the wait is a long one (two refreshes or
  // more). The show then goes on at the moment its Delay ends, and whatever it draws shows at the
  // next tick, as it would have. Short waits keep to the ticks: a burst of them returns at once at
  // a tick instead of waking for each.
  Nanos NextWake(Nanos now, Nanos started, Nanos deadline, bool settled) const;
  // In such a settled long wait, nothing is due at the ticks before its end but a look at the
  // window's events: the window may sleep through them until the time returned, woken only by an
  // event. That is a refresh before the deadline (the end keeps to NextWake) and at most
  // kLongestQuietSleep from now; 0 when no tick would be skipped.
  Nanos QuietUntil(Nanos now, Nanos started, Nanos deadline, bool settled) const;

  // A new window: nothing presented on it yet, and its events due at once. Show time keeps its
  // anchor.
  void ScreenOpened();

 private:
  double speed_;
  bool anchored_ = false;
  Nanos anchor_ = 0;  // show time zero on the clock
  Nanos refresh_period_ = kDefaultRefreshPeriod;
  bool vsync_ = false;
  Nanos last_present_ = 0;
  Nanos waiting_since_ = -1;  // when the picture not yet shown was first seen
  Nanos next_pump_ = 0;
  Nanos tick_origin_ = 0;  // the first wait's start: ticks fall a period apart from it
};

}  // namespace tarvel
