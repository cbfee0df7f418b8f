// The window's X events as Xlib reads them off the connection, before they reach Xlib's queue:
// hooks of ours in front of Xlib's own conversion (XESetWireToEvent, the extension writers' way
// in), so that a flood can be kept from SDL, which reads every event in the queue, and all that
// come while it reads, in one look. Depends on SDL2 video (for the window's connection) and on the
// dynamic loader: libX11 is the one SDL loaded, found with dlopen and dlsym, so the program links
// no X library.
#pragma once

#include <SDL.h>
#include <SDL_syswm.h>

namespace tarvel {

// Xlib's conversion of one event off the wire (32 bytes) into event: false when Xlib drops it.
using XlibConversion = bool (*)(Display* display, XEvent* event, const unsigned char* wire);

// Called, for the events of its type, inside Xlib with the display locked: true puts the event
// into Xlib's queue, false keeps it out. A hook may call xlib (which fills event) and nothing
// else of Xlib's.
using WireHook = bool (*)(Display* display, XEvent* event, const unsigned char* wire,
                          XlibConversion xlib);

// The window's connection, when it is X11's and libX11 has the calls used here; otherwise null.
Display* X11DisplayOf(SDL_Window* window);

// Puts hook in front of Xlib's conversion of the events of type (2 to 127, not GenericEvent) on
// display, the one connection hooked: a new one takes the place of the last. Once per connection
// and type is enough (again changes nothing).
void HookWireEvents(Display* display, int type, WireHook hook);

// XPutBackEvent: event goes to the head of Xlib's queue.
void PutBackEvent(Display* display, XEvent* event);

// The first event code of the extension called name on display (a round trip), or -1.
int ExtensionEventBase(Display* display, const char* name);

}  // namespace tarvel
