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
  bool toggle_full_screen = false;  // an odd number of F11 or Alt+Enter (not yet switched)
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

// The machine's own keys, which never reach the show. As on the PC, Pause holds everything
// until the next key, and that key is taken by the pause. With the controls on, the keys of the
// controls' table (player/controls.h) are the player's instead, Pause among them: while paused
// they act without ending the pause, and any other key ends it as Pause's next key does.
struct MachineKeys {
  bool controls = false;
  bool paused = false;
  bool drop_text = false;  // the text of the key that ended a pause is not the show's either
};

// Reads the window system's events into SDL's queue once, and takes them until the budget is
// spent. Key strokes for the show are appended to typed; F11 and Alt+Enter toggle full screen on
// window (when there is one), once for all those taken when their number is odd (each switch
// waits up to 100 ms for the window manager inside SDL, so a queue of them would hold the show
// for as long); PrintScreen and Pause are the machine's; closing the window asks the run to end
// the show with code 1 (RequestEnd), like the machine being switched off.
WindowEvents PumpEvents(SDL_Window* window, MachineKeys& keys, std::vector<PumpedKey>& typed,
                        const PumpBudget& budget);

}  // namespace tarvel
