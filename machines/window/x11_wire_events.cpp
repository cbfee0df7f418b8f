// Hooks in front of Xlib's conversion of the window's events off the wire.
#include "machines/window/x11_wire_events.h"

#include <dlfcn.h>

#include <array>
#include <cstddef>

namespace tarvel {
namespace {

using WireToEvent = Bool (*)(Display*, XEvent*, void*);
using SetWireToEvent = WireToEvent (*)(Display*, int, WireToEvent);
using PutBack = int (*)(Display*, XEvent*);
using QueryExtension = Bool (*)(Display*, const char*, int*, int*, int*);

// Either all three pointers are set or all are null, so testing one of them tells whether the
// calls can be used.
struct Xlib {
  SetWireToEvent set_wire_to_event = nullptr;
  PutBack put_back_event = nullptr;
  QueryExtension query_extension = nullptr;
};

// The calls, from the libX11 that SDL loaded (kept loaded from here on), or none.
Xlib FindCalls() {
  void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
  if (x11 == nullptr) return {};
  Xlib x;
  x.set_wire_to_event = reinterpret_cast<SetWireToEvent>(dlsym(x11, "XESetWireToEvent"));
  x.put_back_event = reinterpret_cast<PutBack>(dlsym(x11, "XPutBackEvent"));
  x.query_extension = reinterpret_cast<QueryExtension>(dlsym(x11, "XQueryExtension"));
  if (x.set_wire_to_event == nullptr || x.put_back_event == nullptr ||
      x.query_extension == nullptr) {
    return {};
  }
  return x;
}

const Xlib& Calls() {
  // The lookup runs once and even an empty result is kept, so the first call must come after SDL
  // has loaded libX11.
  static const Xlib xlib = FindCalls();
  return xlib;
}

constexpr std::size_t kTypes = 128;
Display* hooked = nullptr;
// The converters that were in place before Convert, by event type; both Convert and the hooks
// reach Xlib's own conversion through them.
std::array<WireToEvent, kTypes> xlib_conversion{};
std::array<WireHook, kTypes> hooks{};

// The result is 0 to 127, always a valid index into the tables. A KeyPress sent by a client
// arrives as 0x82 and gives 2, the same slot as the server's 0x02.
std::size_t TypeOf(const unsigned char* wire) {
  return wire[0] & 0x7f;  // the top bit marks an event sent by a client
}

bool ConvertAsXlib(Display* display, XEvent* event, const unsigned char* wire) {
  // Xlib's converters take the wire event as theirs, never writing to it.
  return xlib_conversion[TypeOf(wire)](display, event,
                                       const_cast<unsigned char*>(wire)) == True;  // NOLINT
}

Bool Convert(Display* display, XEvent* event, void* wire) {
  const auto* bytes = static_cast<const unsigned char*>(wire);
  const WireHook hook = hooks[TypeOf(bytes)];
  // Convert stays installed on a connection hooked earlier, whose events must still be converted
  // but no longer reach a hook.
  if (display != hooked || hook == nullptr)
    return xlib_conversion[TypeOf(bytes)](display, event, wire);
  return hook(display, event, bytes, &ConvertAsXlib) ? True : False;
}

}  // namespace

Display* X11DisplayOf(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  // The null window is tested before Calls(), so that asking without a window cannot fix an empty
  // lookup too early.
  if (window == nullptr || Calls().set_wire_to_event == nullptr ||
      SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
    return nullptr;
  }
  return info.info.x11.display;
}

void HookWireEvents(Display* display, int type, WireHook hook) {
  // Codes below KeyPress are errors and replies, not events, and this also turns away the -1 of an
  // absent extension. The upper bound keeps the table index valid.
  if (display == nullptr || type < KeyPress || type >= static_cast<int>(kTypes) ||
      type == GenericEvent || Calls().set_wire_to_event == nullptr) {
    return;
  }
  if (display != hooked) {
    hooked = display;
    // Hooks set for the previous connection do not carry over; each type must be hooked again for
    // the new one.
    hooks.fill(nullptr);
  }
  const auto t = static_cast<std::size_t>(type);
  const WireToEvent was = Calls().set_wire_to_event(display, type, &Convert);
  // Hooking a type twice gets Convert itself back as the old converter. Saving that would make
  // ConvertAsXlib call Convert, and so the hook, without end.
  if (was != &Convert) xlib_conversion[t] = was;
  hooks[t] = hook;
}

// Xlib copies the event to the head of its queue, so the last one put back is read first and the
// caller's copy may then go.
void PutBackEvent(Display* display, XEvent* event) {
  if (Calls().put_back_event != nullptr) Calls().put_back_event(display, event);
}

int ExtensionEventBase(Display* display, const char* name) {
  int opcode = 0;
  int event = -1;
  int error = 0;
  if (Calls().query_extension == nullptr ||
      Calls().query_extension(display, name, &opcode, &event, &error) != True) {
    return -1;
  }
  return event;
}

}  // namespace tarvel
