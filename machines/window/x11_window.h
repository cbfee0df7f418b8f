// What the window machine asks of the X11 window system, with no X type in sight: the
// connection's loss noticed instead of ending the process, the keyboard's map changes merged and
// keys held back during a flood of events. x11_connection.cpp, x11_keymap_changes.cpp and
// x11_key_backlog.cpp do it on X11; x11_none.cpp is the nothing of other window systems (Windows).
// Depends on SDL2 video.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <optional>
#include <string>

namespace tarvel {

// Takes Xlib's fatal-error handlers for the connection that window is drawn and read on, when it
// is X11's and its libX11 has the exit handler; otherwise changes nothing. Once a connection is
// enough: the handlers stay for its life.
void WatchDisplayConnection(SDL_Window* window);

// The name of the display (":83") once its connection broke; nothing while it holds. Nothing may
// call SDL's video after that: SDL would wait for replies and events that never come.
std::optional<std::string> LostDisplay();

// From now on, as Xlib reads the events of the window's connection, the keyboard's map changes are
// held (x11_keymap_changes.h), and reach neither Xlib's queue nor its key map. Nothing changes on
// other video drivers, or without libX11's extension hooks.
void WatchKeymapChanges(SDL_Window* window);

// Before SDL reads the window's events, at now_ns on the monotonic clock: the held changes that
// are due go to the head of Xlib's queue.
void HandOnKeymapChange(SDL_Window* window, std::int64_t now_ns);

// The key events (presses and releases) that one look hands SDL at most.
inline constexpr int kKeyEventsPerLook = 32;

// From now on, the key events of the window's connection pass through a backlog
// (x11_key_backlog.h) as Xlib reads them. Nothing changes on other video drivers, or without
// libX11's extension hooks.
void WatchKeyBacklog(SDL_Window* window);

// A look at the window's events begins: up to count held keys go back to the head of Xlib's queue
// (SDL reads the queue in order, and after a look the queue holds no keys), and at most count
// more enter the queue until EndKeyLook; as many again until the next look.
void StartKeyLook(SDL_Window* window, int count);
void EndKeyLook();

// Key events are held back: the next look should come soon, not when the window has an event.
bool KeysHeldBack();

}  // namespace tarvel
