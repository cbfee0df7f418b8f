// The window's event pump. Depends on SDL2 video, sdl_keys.h for the key translation,
// x11_key_backlog.h for a look's share of a flood of keys and platform/runtime/run.h for asking
// the run to end the show.
#include "machines/window/event_pump.h"

#include "machines/window/sdl_keys.h"
#include "machines/window/x11_window.h"
#include "platform/runtime/run.h"

namespace tarvel {
namespace {

// Returns false without a window to switch.
bool ToggleFullScreen(SDL_Window* window) {
  if (window == nullptr) return false;
  bool full = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  SDL_ShowCursor(full ? SDL_ENABLE : SDL_DISABLE);
  return true;
}

void TakeKeyDown(const SDL_KeyboardEvent& key, MachineKeys& keys, std::vector<PumpedKey>& typed,
                 WindowEvents& events) {
  keys.drop_text = false;
  if (const auto c = keys.controls ? ControlForKey(key.keysym.sym, key.keysym.mod) : std::nullopt) {
    keys.drop_text = true;  // the player's, text and all
    if (c->action == Action::kFullScreen) {
      // F goes the way of F11.
      if (key.repeat == 0) events.toggle_full_screen = !events.toggle_full_screen;
    } else if (key.repeat == 0 || RepeatsWhenHeld(c->action)) {
      events.controls.push_back(*c);
    }
    return;
  }
  if (keys.paused) {
    if (key.repeat != 0) return;
    keys.paused = false;
    keys.drop_text = true;
    events.resume = true;
    // With the player's keys ESC stays the show's, paused or not: it goes on, and the show reads
    // it at its next check. Without them, the PC's Pause takes the key that ends it, ESC too.
    if (keys.controls && key.keysym.sym == SDLK_ESCAPE) {
      if (auto stroke = KeyStrokeForKey(key.keysym.sym, key.keysym.mod))
        typed.push_back(PumpedKey{*stroke, key.timestamp});
    }
    return;
  }
  if (key.keysym.sym == SDLK_PAUSE) {
    keys.paused = true;
    events.pause = true;
    return;
  }
  if (key.keysym.sym == SDLK_PRINTSCREEN) {
    if (key.repeat == 0) events.screenshot = true;
    return;
  }
  if (IsFullScreenToggle(key.keysym.sym, key.keysym.mod)) {
    if (key.repeat == 0) events.toggle_full_screen = !events.toggle_full_screen;
    return;
  }
  if (auto stroke = KeyStrokeForKey(key.keysym.sym, key.keysym.mod)) {
    typed.push_back(PumpedKey{*stroke, key.timestamp});
  }
}

void TakeWindowEvent(const SDL_WindowEvent& event, WindowEvents& events) {
  switch (event.event) {
    case SDL_WINDOWEVENT_CLOSE:
      RequestEnd(1);
      break;
    case SDL_WINDOWEVENT_DISPLAY_CHANGED:
      events.display_changed = true;
      events.repaint = true;
      break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      events.resized = true;
      events.repaint = true;
      break;
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_SHOWN:
      events.repaint = true;
      break;
    default:
      break;
  }
}

}  // namespace

WindowEvents PumpEvents(SDL_Window* window, MachineKeys& keys, std::vector<PumpedKey>& typed,
                        const PumpBudget& budget) {
  WindowEvents events;
  SDL_Event event;
  std::vector<KeyStroke> text;
  StartKeyLook(window, kKeyEventsPerLook);
  SDL_PumpEvents();
  EndKeyLook();
  // Counted from here: a pump that took long must still take events, or SDL's queue would only
  // grow (and every look through it cost more).
  const Nanos until = budget.clock() + budget.span;
  while (budget.clock() < until &&
         SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1) {
    switch (event.type) {
      case SDL_QUIT:
        RequestEnd(1);
        break;
      case SDL_KEYDOWN:
        TakeKeyDown(event.key, keys, typed, events);
        break;
      case SDL_KEYUP:
        keys.drop_text = false;
        break;
      case SDL_TEXTINPUT:
        if (!keys.paused && !keys.drop_text) {
          text.clear();
          AppendTextStrokes(event.text.text, text);
          for (KeyStroke k : text) typed.push_back(PumpedKey{k, event.text.timestamp});
        }
        break;
      case SDL_WINDOWEVENT:
        TakeWindowEvent(event.window, events);
        break;
      case SDL_RENDER_TARGETS_RESET:
      case SDL_RENDER_DEVICE_RESET:
        events.contents_lost = true;
        events.repaint = true;
        break;
      default:
        break;
    }
  }
  // An odd number of toggles since the last switch switches, once the last switch is far enough
  // back; until then they wait (and an even number comes to nothing).
  keys.full_screen_toggles_odd = keys.full_screen_toggles_odd != events.toggle_full_screen;
  if (keys.full_screen_toggles_odd) {
    const Nanos now = budget.clock();
    if (!keys.switched_any || now - keys.switched_at >= kFullScreenSwitchInterval) {
      keys.full_screen_toggles_odd = false;
      keys.switched_any = true;
      keys.switched_at = now;
      if (ToggleFullScreen(window)) events.repaint = true;
    }
  }
  return events;
}

}  // namespace tarvel
