// The keyboard's mapping changes merged as Xlib reads them off the connection, and paced.
#include "machines/window/x11_keymap_changes.h"

#include <X11/XKBlib.h>

#include <algorithm>
#include <optional>

namespace tarvel {
namespace {

// Where the fields are in the wire events: the X protocol's core MappingNotify and XKB's
// XkbMapNotify.
constexpr int kMappingRequest = 8;
constexpr int kMappingFirst = 9;
constexpr int kMappingCount = 10;
constexpr int kXkbType = 1;
constexpr int kXkbFirstKeySym = 16;
constexpr int kXkbKeySymCount = 17;

Display* watched = nullptr;
std::optional<KeymapChangeHold> hold;

bool HoldChange(Display* display, XEvent* event, const unsigned char* wire, XlibConversion xlib) {
  if (display == watched && hold && hold->Take(display, event, wire, xlib)) return false;
  return xlib(display, event, wire);
}

}  // namespace

bool KeymapChangeHold::Take(Display* display, XEvent* event, const unsigned char* wire,
                            XlibConversion xlib) {
  const int type = wire[0] & 0x7f;
  int first = 0;
  int count = 0;
  if (type == MappingNotify) {
    const int request = wire[kMappingRequest];
    if (request != MappingKeyboard && request != MappingModifier) return false;
    // Xlib's own conversion has no side effects beyond the event's serial number.
    if (xlib(display, event, wire)) serial_ = event->xany.serial;
    if (request == MappingModifier) {
      modifiers_ = true;
      return true;
    }
    first = wire[kMappingFirst];
    count = wire[kMappingCount];
  } else if (type == xkb_event_ && wire[kXkbType] == XkbMapNotify && wire[kXkbKeySymCount] > 0) {
    // Not converted: Xlib's conversion marks its own key map stale, and the next key looked up
    // would wait on a round trip for it (one per key in a flood). The change handed on later
    // refreshes it.
    first = wire[kXkbFirstKeySym];
    count = wire[kXkbKeySymCount];
  } else {
    return false;
  }
  if (count > 0) {
    first_ = keys_ ? std::min(first_, first) : first;
    end_ = keys_ ? std::max(end_, first + count) : first + count;
    keys_ = true;
  }
  return true;
}

std::vector<XEvent> KeymapChangeHold::Due(Display* display, std::int64_t now_ns) {
  std::vector<XEvent> due;
  if ((!keys_ && !modifiers_) || (handed_any_ && now_ns - handed_at_ < kKeymapChangeInterval)) {
    return due;
  }
  XEvent change{};
  change.xmapping.type = MappingNotify;
  change.xmapping.serial = serial_;
  change.xmapping.display = display;
  if (modifiers_) {
    change.xmapping.request = MappingModifier;
    due.push_back(change);
  }
  if (keys_) {
    change.xmapping.request = MappingKeyboard;
    change.xmapping.first_keycode = first_;
    change.xmapping.count = end_ - first_;
    due.push_back(change);
  }
  keys_ = false;
  modifiers_ = false;
  handed_any_ = true;
  handed_at_ = now_ns;
  return due;
}

void WatchKeymapChanges(SDL_Window* window) {
  Display* display = X11DisplayOf(window);
  if (display == nullptr) return;
  const int xkb_event = ExtensionEventBase(display, "XKEYBOARD");
  watched = display;
  hold.emplace(xkb_event);
  HookWireEvents(display, MappingNotify, &HoldChange);
  if (xkb_event > 0) HookWireEvents(display, xkb_event, &HoldChange);
}

void HandOnKeymapChange(SDL_Window* window, std::int64_t now_ns) {
  if (!hold) return;
  Display* display = X11DisplayOf(window);
  if (display == nullptr || display != watched) return;
  // At the head of the queue: the events after them are read with the map as it stands now, as
  // they would have been anyway (SDL reloads the map when it reads a change, not as it was).
  for (XEvent& change : hold->Due(display, now_ns)) PutBackEvent(display, &change);
}

}  // namespace tarvel
