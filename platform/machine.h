// The one seam to the outside world. Two machines implement it: the window (SDL2 window, wall
// clock) and headless (virtual clock). Everything else of the show is the same on both.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/graphics.h"

namespace tarvel {

class ResidentPlayer;

// One key as typed: a character code, or 0 with the scan code of an extended key.
struct KeyStroke {
  std::uint8_t code = 0;
  std::uint8_t scan = 0;
};

class Machine : public ScreenHooks {
 public:
  // The framebuffer as it stands now is the screen for show time [begin_ms, end_ms). Returns when
  // the machine's clock has reached end_ms. May end the show (window closed, signal) by Halt.
  virtual void Wait(std::uint64_t begin_ms, std::uint64_t end_ms) = 0;
  // Appends the keys typed since the last call.
  virtual void TakeKeys(std::vector<KeyStroke>& keys) = 0;
  // Stops whatever the machine runs by itself and closes the screen. Called at every ending.
  virtual void Shutdown() {}
  // Gives the run's music player an audio device to play on; a machine without sound keeps none,
  // and the player then renders offline.
  virtual void AttachAudio(ResidentPlayer* /*player*/) {}
};

struct WindowOptions {
  int scale = 0;  // 0: the largest whole factor that fits the desktop
  bool fullscreen = false;
  double speed = 1.0;
  bool statistics = false;  // one line on standard error at the end: presents, time, rate
};

std::unique_ptr<Machine> MakeHeadlessMachine();
std::unique_ptr<Machine> MakeWindowMachine(const WindowOptions& options);

}  // namespace tarvel
