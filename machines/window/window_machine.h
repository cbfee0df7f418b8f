// The window machine: the screen in an SDL2 window, show time on the wall clock, the keys typed
// into the window, and an SDL2 audio device.
#pragma once

#include <memory>

#include "platform/runtime/machine.h"

namespace tarvel {

struct WindowOptions {
  int scale = 0;  // 0: the largest whole factor that fits the desktop
  bool fullscreen = false;
  double speed = 1.0;
  bool statistics = false;  // one line on standard error at the end: presents, time, rate
};

std::unique_ptr<Machine> MakeWindowMachine(const WindowOptions& options);

}  // namespace tarvel
