// Pacing of show time on a wall clock: deadlines, presents due, events due and waking, as
// arithmetic on the times it is given. Depends only on pacing.h.
#include "player/pacing.h"

#include <algorithm>

namespace tarvel {

// Ties show time to the wall clock through one anchor, the clock reading for show time 0, and
// works out when to present, look at events and wake. The first StartWait sets the anchor and the
// origin of the ticks, so it comes before any use of deadlines or ticks. Stalls, pauses and jumps
// then move the anchor, while the tick origin stays put.
Nanos Pacer::WallSpan(std::uint64_t show_ms) const {
  return static_cast<Nanos>(static_cast<double>(show_ms) * 1e6 / speed_);
}

bool Pacer::ReanchorIfStalled(Nanos now, std::uint64_t show_ms) {
  const Nanos behind = now - DeadlineOf(show_ms);
  if (behind <= kStallLimit) return false;
  anchor_ += behind;
  return true;
}

void Pacer::Jump(Nanos now, std::uint64_t show_ms) {
  if (!anchored_) return;
  anchor_ = now - WallSpan(show_ms);
  // A full refresh back puts NextPresentDue at now or earlier; the min keeps an older present from
  // being moved later.
  last_present_ = std::min(last_present_, now - refresh_period_);
}

Nanos Pacer::StartWait(Nanos now, std::uint64_t begin_ms, std::uint64_t end_ms) {
  if (!anchored_) {
    anchor_ = now - WallSpan(begin_ms);
    anchored_ = true;
    tick_origin_ = now;
  }
  ReanchorIfStalled(now, end_ms);
  return DeadlineOf(end_ms);
}

void Pacer::SetRefresh(Nanos period, bool vsync) {
  refresh_period_ = period;
  vsync_ = vsync;
}

Nanos Pacer::NextPresentDue() const {
  // The quarter period limits the lead on fast displays: a 4 ms period gives 1 ms, a 16 ms one the
  // full 2 ms.
  const Nanos early = vsync_ ? std::min<Nanos>(2 * kMillisecond, refresh_period_ / 4) : 0;
  return last_present_ + refresh_period_ - early;
}

void Pacer::PictureWaiting(Nanos now) {
  if (waiting_since_ < 0) waiting_since_ = now;
}

Nanos Pacer::PresentFellDue(Nanos now) const {
  return std::max(NextPresentDue(), waiting_since_ >= 0 ? waiting_since_ : now);
}

void Pacer::Presented(Nanos at) {
  last_present_ = at;
  waiting_since_ = -1;
}

bool Pacer::TakePumpDue(Nanos now) {
  if (now < next_pump_) return false;
  next_pump_ = now + kPumpInterval;
  return true;
}

Nanos Pacer::TickAtOrBefore(Nanos now) const {
  if (now < tick_origin_) return tick_origin_;
  return tick_origin_ + ((now - tick_origin_) / refresh_period_) * refresh_period_;
}

Nanos Pacer::NextTick(Nanos now) const {
  if (now < tick_origin_) return tick_origin_;
  // The + 1 makes the tick strictly later than now: with origin 0 and period 10, now 20 gives 30,
  // where TickAtOrBefore gives 20. The period must not be 0.
  return tick_origin_ + ((now - tick_origin_) / refresh_period_ + 1) * refresh_period_;
}

Nanos Pacer::NextWake(Nanos now, Nanos started, Nanos deadline, bool settled) const {
  const Nanos tick = NextTick(now);
  const bool long_wait = deadline - started >= 2 * refresh_period_;
  return settled && long_wait && deadline > now && deadline < tick ? deadline : tick;
}

Nanos Pacer::QuietUntil(Nanos now, Nanos started, Nanos deadline, bool settled) const {
  if (!settled || deadline - started < 2 * refresh_period_) return 0;
  const Nanos until = std::min(deadline - refresh_period_, now + kLongestQuietSleep);
  return until > NextTick(now) ? until : 0;
}

void Pacer::ScreenOpened() {
  last_present_ = 0;
  waiting_since_ = -1;
  next_pump_ = 0;
}

std::uint64_t Pacer::ShowTimeAt(Nanos now) const {
  if (!anchored_ || now <= anchor_) return 0;
  // Dividing nanoseconds by 1e3 gives microseconds, not the milliseconds WallSpan takes.
  return static_cast<std::uint64_t>(static_cast<double>(now - anchor_) * speed_ / 1e3);
}

}  // namespace tarvel
