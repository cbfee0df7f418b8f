// The browser machine: the screen on the page's canvas, show time on the page's clock paced by
// animation frames, the keys typed on the page, the page's player (web/player.js: its controls
// act as the window's do, through player/transport.h) and WebAudio. Headless, show time runs on a
// virtual clock as fast as it goes and there is no sound.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "display/display_rule.h"
#include "platform/runtime/machine.h"
#include "player/chapters.h"

namespace tarvel {

struct WebMachineOptions {
  bool headless = false;
  double speed = 1.0;
  bool reduce_flashes = false;  // live: the raster scan held through the show's flash bursts
  DisplayRule display = DisplayRule::kScan;  // live: what the canvas shows (headless: kFrame)
  // Show times at which the frame-rule picture goes to the canvas and is read back by the page.
  std::vector<std::uint64_t> snapshot_at;  // sorted
  // The show's chapters and length, for the page's player (show/scene_table.h).
  std::span<const Chapter> chapters = {};
  std::uint64_t show_length_ms = 0;
};

std::unique_ptr<Machine> MakeWebMachine(const WebMachineOptions& options);

// Lets the browser run for about ms milliseconds (0: one turn of its event loop) and resumes.
void LetBrowserRun(int ms);
// Tells the page that the show ended with code; its text screen has been written out.
void ReportShowEnded(int code);

}  // namespace tarvel
