// The keyboard's MappingNotify events merged and paced, in Xlib's own queue.
#include "machines/window/x11_keymap_changes.h"

#include <SDL_syswm.h>
#include <dlfcn.h>

#include <algorithm>

namespace tarvel {
namespace {

using EventsQueued = int (*)(Display*, int);
using CheckIfEvent = Bool (*)(Display*, XEvent*, Bool (*)(Display*, XEvent*, XPointer), XPointer);
using PutBackEvent = int (*)(Display*, XEvent*);

struct Xlib {
  EventsQueued events_queued = nullptr;
  CheckIfEvent check_if_event = nullptr;
  PutBackEvent put_back_event = nullptr;
};

// The calls, from the libX11 that SDL loaded (kept loaded from here on), or none.
Xlib FindCalls() {
  void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
  if (x11 == nullptr) return {};
  Xlib x;
  x.events_queued = reinterpret_cast<EventsQueued>(dlsym(x11, "XEventsQueued"));
  x.check_if_event = reinterpret_cast<CheckIfEvent>(dlsym(x11, "XCheckIfEvent"));
  x.put_back_event = reinterpret_cast<PutBackEvent>(dlsym(x11, "XPutBackEvent"));
  if (x.events_queued == nullptr || x.check_if_event == nullptr || x.put_back_event == nullptr) {
    return {};
  }
  return x;
}

// The window's connection, when it is X11's.
Display* DisplayOf(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE ||
      info.subsystem != SDL_SYSWM_X11) {
    return nullptr;
  }
  return info.info.x11.display;
}

Bool IsKeyboardMapping(Display* /*display*/, XEvent* event, XPointer /*arg*/) {
  return event->type == MappingNotify && event->xmapping.request == MappingKeyboard ? True : False;
}

Xlib xlib;
bool looked = false;
Display* holder = nullptr;  // the connection the held change came on
bool holding = false;
XEvent held{};  // the merged change not yet handed on
bool handed_any = false;
std::int64_t handed_at = 0;

}  // namespace

void CompressKeymapChanges(SDL_Window* window, std::int64_t now_ns) {
  Display* display = DisplayOf(window);
  if (display == nullptr) return;
  if (!looked) {
    xlib = FindCalls();
    looked = true;
  }
  if (xlib.events_queued == nullptr) return;
  if (display != holder) {
    holder = display;
    holding = false;
    handed_any = false;
  }
  xlib.events_queued(display, QueuedAfterReading);
  XEvent event;
  while (xlib.check_if_event(display, &event, &IsKeyboardMapping, nullptr) == True) {
    if (holding) {
      const int first = std::min(held.xmapping.first_keycode, event.xmapping.first_keycode);
      const int end = std::max(held.xmapping.first_keycode + held.xmapping.count,
                               event.xmapping.first_keycode + event.xmapping.count);
      event.xmapping.first_keycode = first;
      event.xmapping.count = end - first;
    }
    held = event;
    holding = true;
  }
  if (!holding || (handed_any && now_ns - handed_at < kKeymapChangeInterval)) return;
  // At the head of the queue: the events after it are read with the map as it stands now, as
  // they would have been anyway (SDL reloads the map when it reads the change, not as it was).
  xlib.put_back_event(display, &held);
  holding = false;
  handed_any = true;
  handed_at = now_ns;
}

}  // namespace tarvel
