// The window machine: the screen in an SDL2 window, show time on the wall clock, the keys typed
// into the window, and an SDL2 audio device.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>

#include "display/display_rule.h"
#include "display/placement.h"
#include "display/text_mode_picture.h"
#include "platform/runtime/machine.h"
#include "player/chapters.h"
#include "player/settings.h"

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
  // The player's controls (player/controls.h) are caught before the show sees the keys; off,
  // every key is the show's but for the window's own (F11, Alt+Enter, Pause, PrintScreen).
  bool controls = true;
  // The volume and mute the music starts with, and the window's place from the last run (opened
  // there when it is on a display; none: as scale and fullscreen say).
  PlayerSettings settings = {};
  // The show's chapters and length, for the seeks, the bar and the title (show/scene_table.h);
  // without a length the seeks do nothing.
  std::span<const Chapter> chapters = {};
  std::uint64_t show_length_ms = 0;
  // Handed the settings as they stand at the end (the window's last place, the volume).
  std::function<void(const PlayerSettings& settings)> keep_settings = nullptr;
  // For a run with no terminal to show the text screen (one started from the desktop): the text
  // screen as the run ends, which the window, closed by the show, then shows as text mode until
  // a key, a click or 5 s (not after a closed window, a lost display or a signal). Unset: the
  // window goes at once.
  std::function<TextModeScreen()> final_text_screen = nullptr;
};

std::unique_ptr<Machine> MakeWindowMachine(const WindowOptions& options);

}  // namespace tarvel
