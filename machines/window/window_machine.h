// The window machine: the screen in an SDL2 window, show time on the wall clock, the keys typed
// into the window, and an SDL2 audio device.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "display/display_rule.h"
#include "display/placement.h"
#include "platform/runtime/machine.h"

namespace tarvel {

struct WindowOptions {
  int scale = 0;  // 0: the largest whole factor that fits the desktop (a larger one is clamped)
  bool fullscreen = false;
  double speed = 1.0;
  bool statistics = false;  // one line on standard error at the end: presents, time, rate
  // How the picture fills the window; unset: whole factors while the window has the size it
  // opened with, the sharp fill in full screen and once it is resized.
  std::optional<Fit> fit = std::nullopt;
  DisplayRule display = DisplayRule::kScan;
  bool reduce_flashes = false;  // the raster scan held through the show's flash bursts
  // PrintScreen: handed the picture shown (kScreenPixels displayed indices, index 0 already the
  // background colour) and its show time in ms. Nothing happens without one.
  std::function<void(const std::uint8_t* picture, std::uint64_t show_ms)> screenshot = nullptr;
};

std::unique_ptr<Machine> MakeWindowMachine(const WindowOptions& options);

}  // namespace tarvel
