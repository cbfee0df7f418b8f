// Opening the show's window and choosing the way pictures reach it. Depends on SDL2 (video and
// its OpenGL header) and on the window options.
//
// Two ways to the window, chosen when it opens:
// - renderer: with a GPU. Presents are vsynced when the driver offers it.
// - surface: without one (SDL's software renderer, or OpenGL on a software rasterizer such as
//   Mesa's llvmpipe). There a renderer clears, scales and copies the whole window in the
//   processor on every refresh: under Xvfb the first minute of the show took 15% of a core that
//   way, either renderer. Painting only the changed rectangle straight into the window's surface,
//   and handing only that rectangle to the window system (XShm on X11), took 2%.
// The hint TARVEL_PRESENT ("renderer" or "surface", from the environment or SDL_SetHint) forces
// one, for tests and for drivers that choose badly.
#pragma once

#include <SDL.h>

#include "machines/window/window_machine.h"
#include "player/pacing.h"

namespace tarvel {

// The SDL window and the way to it (unrelated to display/, which says what the screen shows). The
// renderer path has renderer and texture; the surface path has neither.
struct SdlWindow {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;  // the screen in window colours, for the renderer to scale
  bool vsync = false;              // presents through the renderer wait for the display's blank
  Nanos refresh_period = kDefaultRefreshPeriod;  // of the display the window opened on
  int opened_w = 0;  // the window's size as it opened (the chosen scale)
  int opened_h = 0;
};

// Opens the window at the options' scale (or the largest that fits the desktop), chooses the way
// to it, reads the display's refresh period, shows it (its first present paints it whole) and
// starts text input. On failure nothing stays open and SDL_GetError names the cause. SDL video
// must be started.
bool OpenSdlWindow(const WindowOptions& options, SdlWindow& sdl);

// Closes whatever of the window and its renderer is open.
void CloseSdlWindow(SdlWindow& sdl);

// The refresh period of the display the window is on (kDefaultRefreshPeriod when it does not say,
// or without a window).
Nanos RefreshPeriodOf(SDL_Window* window);

}  // namespace tarvel
