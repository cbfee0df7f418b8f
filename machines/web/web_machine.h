// The browser machine: the screen on the page's canvas, show time on the page's clock paced by
// animation frames, the keys typed on the page, and WebAudio. Headless, show time runs on a
// virtual clock as fast as it goes and there is no sound.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/runtime/machine.h"

namespace tarvel {

struct WebMachineOptions {
  bool headless = false;
  double speed = 1.0;
  bool reduce_flashes = false;  // live: the raster scan held through the show's flash bursts
  // Show times at which the frame-rule picture goes to the canvas and is read back by the page.
  std::vector<std::uint64_t> snapshot_at;  // sorted
};

std::unique_ptr<Machine> MakeWebMachine(const WebMachineOptions& options);

// Lets the browser run for about ms milliseconds (0: one turn of its event loop) and resumes.
void LetBrowserRun(int ms);
// Tells the page that the show ended with code; its text screen has been written out.
void ReportShowEnded(int code);

}  // namespace tarvel
