// A flood of keyboard-mapping changes, held back before SDL sees it. A program that types a
// character the keyboard has no key for (xdotool, a virtual keyboard) maps a spare key code to it
// and back for every key: two MappingNotify events for every client. SDL answers each with two
// round trips for the whole keyboard map and a pass over every key code, some 3 ms on the show's
// thread, and reads all of them in one pump: 3,200 such keys cost a 5 s show 16 s. Depends on
// SDL2 video (for the window's connection) and on the dynamic loader (libX11 as SDL loaded it).
#pragma once

#include <SDL.h>

#include <cstdint>

namespace tarvel {

// The shortest time between two keyboard-mapping changes that SDL is handed.
inline constexpr std::int64_t kKeymapChangeInterval = 50'000'000;  // ns

// Before SDL reads the window's events, at now_ns on the monotonic clock: the keyboard's
// MappingNotify events waiting in Xlib's queue become one, whose range covers every key code they
// name (SDL and Xlib reload that range as it stands on the server, so one does the work of all),
// and SDL gets it at most once every kKeymapChangeInterval; until then it waits here, and what
// Xlib and SDL know of the keyboard is that much older. Nothing changes on other video drivers.
void CompressKeymapChanges(SDL_Window* window, std::int64_t now_ns);

}  // namespace tarvel
