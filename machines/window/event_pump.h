// The window's event pump: takes SDL's pending events, hands typed keys to the show, toggles full
// screen, asks the run to end the show when the window is closed, and reports what the rest asks
// of the window. Depends on SDL2 video, the key translation and the run's end request.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "platform/runtime/machine.h"
#include "player/controls.h"
#include "player/pacing.h"

namespace tarvel {

// What the events taken asked of the window.
struct WindowEvents {
  bool repaint = false;             // exposed, restored, shown, resized, or switched to or from
                                    // full screen: paint all of it again
  bool resized = false;             // SDL hands out a new window surface at the new size
  bool display_changed = false;     // on another display, maybe of another refresh rate
  bool contents_lost = false;       // the renderer's textures lost what they held
  bool screenshot = false;          // PrintScreen: save the picture shown
  bool pause = false;               // Pause: freeze show time and the music
  bool resume = false;              // the key after Pause: go on
  bool toggle_full_screen = false;  // an odd number of F11 or Alt+Enter in this look
  std::vector<Control> controls;    // the player's keys, in the order pressed
};

// How long one look at the events may take: the events left over wait in SDL's queue for the
// next look, so that however many come, the show keeps within a refresh of its deadlines.
struct PumpBudget {
  Nanos (*clock)() = nullptr;  // the monotonic clock (a fake one in tests)
  Nanos span = 0;              // from when the window system's events are in SDL's queue
};

// A key for the show, with SDL's time stamp of its event (ms since SDL started).
struct PumpedKey {
  KeyStroke key;
  std::uint32_t sdl_ms = 0;
};

// The shortest time from one switch of full screen to the next. Each switch waits up to 100 ms
// inside SDL for the window manager (all of it when the manager is busy): toggles that come
// faster than this wait and are collapsed, so that the switches take at most that share of the
// show's thread and never follow one another into one long stall.
inline constexpr Nanos kFullScreenSwitchInterval = 250 * kMillisecond;

// The machine's own keys, which never reach the show. As on the PC, Pause holds everything
// until the next key, and that key is taken by the pause. With the controls on, the keys of the
// controls' table (player/controls.h) are the player's instead, Pause among them: while paused
// they act without ending the pause, and any other key ends it as Pause's next key does.
struct MachineKeys {
  bool controls = false;
  bool paused = false;
  bool drop_text = false;  // the text of the key that ended a pause is not the show's either
  bool full_screen_toggles_odd = false;  // toggles not yet switched
  bool switched_any = false;             // full screen was switched, at switched_at
  Nanos switched_at = 0;
};

// Reads the window system's events into SDL's queue once (on X11 at most kKeyEventsPerLook key
// events of a backlog), and takes them until the budget is spent. Key strokes for the show are
// appended to typed; F11 and Alt+Enter toggle full screen on window (when there is one), once for
// all those since the last switch when their number is odd, and not sooner than
// kFullScreenSwitchInterval after it (a queue of them would hold the show for 100 ms each);
// PrintScreen and Pause are the machine's; closing the window asks the run to end the show with
// code 1 (RequestEnd), like the machine being switched off.
WindowEvents PumpEvents(SDL_Window* window, MachineKeys& keys, std::vector<PumpedKey>& typed,
                        const PumpBudget& budget);

}  // namespace tarvel
