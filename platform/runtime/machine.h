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
  // Appends the keys typed since the last call, in the order they were typed.
  virtual void TakeKeys(std::vector<TypedKey>& keys) = 0;
  // Stops whatever the machine runs by itself and closes the screen. Called at every ending.
  virtual void Shutdown() {}
  // The audio device that live sound can play on; none (the default) for a machine without
  // sound, where sound is rendered offline if at all.
  virtual AudioOutput* audio_output() { return nullptr; }
};

}  // namespace tarvel
