// What the controls do to the clock and the sound. Depends on the pacing, the chapters, the
// controls' steps, the seek and the shaped sound.
#include "player/transport.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/runtime/audio.h"
#include "player/seek.h"

namespace tarvel {

std::uint64_t RefreshStartUs(std::int64_t k) {
  return k <= 0 ? 0 : static_cast<std::uint64_t>(std::ceil(static_cast<double>(k) * kRefreshUs));
}

std::int64_t RefreshOfUs(std::uint64_t show_us) {
  return static_cast<std::int64_t>(std::floor(static_cast<double>(show_us + 1) / kRefreshUs));
}

namespace {

// The audio frame that show time show_us falls in.
std::uint64_t AudioFrameOfUs(std::uint64_t show_us) {
  return show_us * kAudioRate / 1'000'000;
}

}  // namespace

Transport::Transport(Pacer& pacer, ShapedSound& sound, const TransportSetup& setup,
                     std::function<void()> before_seek)
    : pacer_(pacer),
      sound_(sound),
      setup_(setup),
      before_seek_(std::move(before_seek)),
      volume_(setup.volume),
      muted_(setup.muted) {
  ApplyVolume();
}

const Chapter* Transport::ChapterNow(Nanos now) const {
  if (setup_.chapters.empty()) return nullptr;
  return ChapterAt(setup_.chapters, ShowTimeUs(now) / 1000);
}

void Transport::Pause(Nanos now) {
  if (paused_) return;
  paused_ = true;
  paused_at_ = now;
  sound_.SetPaused(true);
}

void Transport::Resume(Nanos now) {
  if (!paused_) return;
  paused_ = false;
  pacer_.Postpone(now - paused_at_);
  // A step is silent; from here the sound is where show time stands.
  if (stepped_frames_ != 0) sound_.Skip(std::exchange(stepped_frames_, 0));
  sound_.SetPaused(false);
}

void Transport::ApplyVolume() {
  const double level = muted_ ? 0.0 : volume_ / static_cast<double>(kFullVolume);
  // Heard as loudness: the gain falls with the square of the level, as volume controls do.
  sound_.SetGain(static_cast<float>(level * level));
}

bool Transport::Take(const Control& control, Nanos now) {
  switch (control.action) {
    case Action::kPlayPause:
      if (paused_) {
        Resume(now);
      } else {
        Pause(now);
      }
      return true;
    case Action::kStep: {
      Pause(now);
      // The next or the previous refresh's start: the screen then shows the refresh after or
      // before the one it showed. Forward stays in the wait under way (or ends it); back is a
      // seek.
      const std::uint64_t from_us = pacer_.ShowTimeAt(paused_at_);
      const std::int64_t at = RefreshOfUs(from_us);
      if (control.amount > 0) {
        pacer_.MoveShowTime(paused_at_, RefreshStartUs(at + 1));
        stepped_frames_ += AudioFrameOfUs(pacer_.ShowTimeAt(paused_at_)) - AudioFrameOfUs(from_us);
      } else if (setup_.show_length_ms != 0) {
        GoTo(RefreshStartUs(at - 1));
      }
      return true;
    }
    case Action::kSlower:
    case Action::kFaster:
    case Action::kNormalSpeed:
    case Action::kSetSpeed:
      speed_factor_ = control.action == Action::kSlower   ? SlowerSpeed(speed_factor_)
                      : control.action == Action::kFaster ? FasterSpeed(speed_factor_)
                      : control.action == Action::kSetSpeed
                          ? std::clamp(control.amount / 100.0, kSpeedSteps[0],
                                       kSpeedSteps[std::size(kSpeedSteps) - 1])
                          : 1.0;
      pacer_.SetSpeed(ShowClock(now), setup_.run_speed * speed_factor_);
      sound_.SetRate(speed_factor_);
      return true;
    case Action::kVolumeDown:
    case Action::kVolumeUp:
    case Action::kSetVolume:
      volume_ = control.action == Action::kVolumeUp ? VolumeUp(volume_)
                : control.action == Action::kVolumeDown
                    ? VolumeDown(volume_)
                    : std::clamp(control.amount, 0, kFullVolume);
      muted_ = false;
      ApplyVolume();
      return true;
    case Action::kMute:
      muted_ = !muted_;
      ApplyVolume();
      return true;
    case Action::kScreenshot:
    case Action::kHelp:
    case Action::kQuit:
    case Action::kFullScreen:
      return false;
    case Action::kSeekBy:
    case Action::kPreviousChapter:
    case Action::kNextChapter:
    case Action::kSeekToTenth:
    case Action::kSeekTo:
      break;
  }
  const std::uint64_t length = setup_.show_length_ms;
  if (length == 0) return true;
  const std::uint64_t now_ms = ShowTimeUs(now) / 1000;
  switch (control.action) {
    case Action::kSeekBy:
      GoTo(SeekTarget(now_ms, control.amount, length) * 1000);
    case Action::kPreviousChapter:
      GoTo(PreviousChapterStart(setup_.chapters, now_ms) * 1000);
    case Action::kNextChapter:
      if (const auto next = NextChapterStart(setup_.chapters, now_ms)) GoTo(*next * 1000);
      return true;
    case Action::kSeekToTenth:
      GoTo(length * static_cast<std::uint64_t>(std::clamp(control.amount, 0, 9)) / 10 * 1000);
    case Action::kSeekTo:
      GoTo(SeekTarget(0, std::max(control.amount, 0), length) * 1000);
    default:
      return true;
  }
}

void Transport::GoTo(std::uint64_t show_us) {
  if (before_seek_) before_seek_();
  going_to_us_ = show_us;
  SeekTo(show_us / 1000);
}

void Transport::Jumped(Nanos now, std::uint64_t t_ms) {
  pacer_.Jump(now, t_ms);
  paused_at_ = now;
  stepped_frames_ = 0;
  // A control's seek lands on its microsecond (a refresh's start), inside the wait at t_ms.
  if (going_to_us_ && *going_to_us_ / 1000 == t_ms && pacer_.anchored()) {
    pacer_.MoveShowTime(now, *going_to_us_);
  }
  going_to_us_.reset();
}

}  // namespace tarvel
