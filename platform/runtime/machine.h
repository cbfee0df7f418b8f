// The one seam to the outside world. Machines implement it (the window and the web page with the
// wall clock, headless, which recordings use too, with a virtual clock); everything else of the
// show is the same on all of them.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/graphics/graphics.h"
#include "platform/runtime/audio.h"

namespace tarvel {

// One key as typed: a character code, or 0 with the scan code of an extended key.
struct KeyStroke {
  std::uint8_t code = 0;
  std::uint8_t scan = 0;
};

// Thrown by a machine from its Wait or TakeKeys to have the show go to show time target_ms,
// before or after now (a viewer's seek). The program catches it, starts the run again
// (Run::Restart) and plays the show on the virtual clock up to the target; the machine is then
// told Jumped(target) and the run goes on from there on its clock.
// The show time before a replay's target that a machine is handed span by span.
inline constexpr std::uint64_t kReplayedTail = 100;

struct SeekRequest {
  std::uint64_t target_ms;
};

// A key and the show time it arrived at. The show reads it at its first look at the keyboard
// at or after that time, however late the machine hands it over.
struct TypedKey {
  KeyStroke key;
  std::uint64_t t_ms = 0;
};

class Machine : public ScreenHooks {
 public:
  // The framebuffer as it stands now is the screen for show time [begin_ms, end_ms). Returns when
  // the machine's clock has reached end_ms, or early once an end of the show has been requested
  // (RequestEnd: a closed window, a signal); the run then ends it.
  virtual void Wait(std::uint64_t begin_ms, std::uint64_t end_ms) = 0;
  // Show time jumped to t_ms: the run was played on the virtual clock up to there (a start from
  // --start, or a seek), and the next Wait begins at t_ms. A machine on the wall clock makes now
  // stand for t_ms and shows that moment's screen. Nothing is called between the start of the
  // replay and this (no Wait, no TakeKeys: the machine's keys wait until after it) but
  // ReplayedSpan.
  virtual void Jumped(std::uint64_t /*t_ms*/) {}
  // In a replay, the spans of its last kReplayedTail ms up to t_ms, in show order, as Wait would
  // have been given them (nothing waits): a screen composed from its spans (the raster scan)
  // then shows at t_ms what a run through it shows.
  virtual void ReplayedSpan(std::uint64_t /*begin_ms*/, std::uint64_t /*end_ms*/) {}
  // Appends the keys typed since the last call, in the order they were typed.
  virtual void TakeKeys(std::vector<TypedKey>& keys) = 0;
  // Stops whatever the machine runs by itself and closes the screen. Called at every ending.
  virtual void Shutdown() {}
  // The audio device that live sound can play on; none (the default) for a machine without
  // sound, where sound is rendered offline if at all.
  virtual AudioOutput* audio_output() { return nullptr; }
};

}  // namespace tarvel
