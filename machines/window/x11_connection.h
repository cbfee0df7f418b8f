// The connection to the X server, watched so that its loss ends the show instead of the program.
// Xlib ends the process (exit(1), after two lines of its own) when the connection breaks, unless
// the program takes its fatal-error handlers; libX11 1.8 lets a program go on after the break
// (XSetIOErrorExitHandler, per connection), and every later call on the dead connection returns
// at once. Depends on SDL2 video (for the window's connection) and on the dynamic loader: libX11
// is the one SDL loaded, found with dlopen and dlsym, so the program links no X library.
#pragma once

#include <SDL.h>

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

}  // namespace tarvel
