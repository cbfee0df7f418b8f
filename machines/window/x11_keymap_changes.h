// A flood of keyboard-mapping changes, held back before SDL sees it. A program that types a
// character the keyboard has no key for (xdotool, a virtual keyboard) maps a spare key code to it
// and back for every key: changes of the key map and of the modifier map for every client. SDL
// answers each with round trips for the whole keyboard map and a pass over every key code, and
// Xlib's own XKB support marks its map stale, so that the next key looked up waits on a round trip
// too; with the X server busy (every client re-reads the map) that is milliseconds a key on the
// show's thread, and SDL reads all that come while it reads (3,200 such keys held a 5 s show for
// 20 s in one look). Depends on SDL2 video and x11_wire_events (Xlib's events as it reads them).
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "machines/window/x11_window.h"
#include "machines/window/x11_wire_events.h"

namespace tarvel {

// The shortest time between two handings of keyboard-mapping changes to SDL.
inline constexpr std::int64_t kKeymapChangeInterval = 50'000'000;  // ns

// The keyboard's map changes taken off the wire and held, and when they are handed on.
class KeymapChangeHold {
 public:
  // xkb_event: the XKB extension's event code on the connection (-1 without it).
  explicit KeymapChangeHold(int xkb_event) : xkb_event_(xkb_event) {}

  // For an event read off the wire: true when it was a change of the keyboard's key symbols or
  // modifiers (core MappingNotify, or XKB's map change that Xlib would turn into one), now held
  // here; the held change of key symbols covers every key code the changes named. Anything else
  // is left to Xlib. xlib converts the core events, for their serial number.
  bool Take(Display* display, XEvent* event, const unsigned char* wire, XlibConversion xlib);

  // The held changes as MappingNotify events for display, to go to the head of Xlib's queue at
  // now_ns: the first at once, then at most once every kKeymapChangeInterval (until then none).
  // SDL and Xlib reload what they name as it stands on the server when they read them, so one
  // does the work of all; until then what they know of the keyboard is that much older.
  std::vector<XEvent> Due(Display* display, std::int64_t now_ns);

 private:
  int xkb_event_;
  bool keys_ = false;  // a change of key symbols is held
  int first_ = 0;      // the key codes it covers
  int end_ = 0;
  bool modifiers_ = false;  // a change of the modifier map is held
  unsigned long serial_ = 0;
  bool handed_any_ = false;
  std::int64_t handed_at_ = 0;
};

}  // namespace tarvel
