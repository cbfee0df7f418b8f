// What the player's controls do to a show paced on a wall clock, for the window and the page
// alike: pause and go on, a step of one refresh, the speed, the volume and mute, and the seeks
// (to a time, by an amount, to a chapter or a tenth of the show). It keeps the clock's side
// (the Pacer, show time standing while paused) and the sound's (ShapedSound: its pause, rate and
// gain); the machine keeps its picture, keys and the controls that are its own (help, full
// screen, the screenshot, quit).
//
// A seek calls SeekTo (player/seek.h) and never returns; the machine is told Jumped(t_ms) with
// the run replayed to the target, and passes it on here, which puts the clock on the target's
// microsecond (a step back lands on a refresh's start, not on its millisecond).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>

#include "player/chapters.h"
#include "player/controls.h"
#include "player/pacing.h"
#include "player/shaped_sound.h"

namespace tarvel {

// One refresh of the show's monitor, in microseconds of show time, as the raster scan counts it.
inline constexpr double kRefreshUs = 1e6 / 60;
// The show time refresh k starts at, to the microsecond above.
std::uint64_t RefreshStartUs(std::int64_t k);
// The refresh whose start is at or before show_us (a microsecond short of a start counts as on
// it: the clock's show time is rounded down).
std::int64_t RefreshOfUs(std::uint64_t show_us);

struct TransportSetup {
  double run_speed = 1.0;  // the speed the run was started at; the controls' are factors of it
  int volume = kFullVolume;
  bool muted = false;
  // The show's chapters and length (show/scene_table.h); without a length the seeks do nothing.
  std::span<const Chapter> chapters = {};
  std::uint64_t show_length_ms = 0;
};

class Transport {
 public:
  // before_seek is called as a seek leaves the wait (the machine drops the keys typed before).
  Transport(Pacer& pacer, ShapedSound& sound, const TransportSetup& setup,
            std::function<void()> before_seek = nullptr);

  bool paused() const { return paused_; }
  // The moment of the wall clock that show time stands at: now, or the moment it was paused at.
  Nanos ShowClock(Nanos now) const { return paused_ ? paused_at_ : now; }
  std::uint64_t ShowTimeUs(Nanos now) const { return pacer_.ShowTimeAt(ShowClock(now)); }
  double speed_factor() const { return speed_factor_; }
  int volume() const { return volume_; }
  bool muted() const { return muted_; }
  // The chapter under way at now, or null without chapters.
  const Chapter* ChapterNow(Nanos now) const;
  std::span<const Chapter> chapters() const { return setup_.chapters; }
  std::uint64_t show_length_ms() const { return setup_.show_length_ms; }

  void Pause(Nanos now);
  void Resume(Nanos now);
  // Acts on control at now and returns true; false for the machine's own controls (help, full
  // screen, the screenshot, quit), which it leaves alone. A seek does not return.
  bool Take(const Control& control, Nanos now);
  // The run was replayed to t_ms: now stands for it (a pause holds it there), or for the
  // microsecond a control's seek went to.
  void Jumped(Nanos now, std::uint64_t t_ms);

 private:
  // A seek to show_us's millisecond, the clock then put on show_us itself.
  [[noreturn]] void GoTo(std::uint64_t show_us);
  void ApplyVolume();

  Pacer& pacer_;
  ShapedSound& sound_;
  TransportSetup setup_;
  std::function<void()> before_seek_;
  bool paused_ = false;
  Nanos paused_at_ = 0;
  double speed_factor_ = 1.0;
  int volume_;
  bool muted_;
  // The show time a seek is for, to the microsecond, until it arrives.
  std::optional<std::uint64_t> going_to_us_;
  // The sound's frames that steps forward moved show time over while paused: the sound skips
  // them as play goes on, to be where continuous play has it. A seek's replay places the music
  // itself, so it drops them.
  std::uint64_t stepped_frames_ = 0;
};

}  // namespace tarvel
