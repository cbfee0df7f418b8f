// Key events held back out of Xlib's queue, a look's share at a time.
#include "machines/window/x11_key_backlog.h"

#include <algorithm>

namespace tarvel {
namespace {

Display* watched = nullptr;
KeyBacklog backlog;

// Xlib converts first because the backlog stores finished events, not wire bytes. Returning false
// keeps the key out of Xlib's queue; keys of another connection bypass the backlog.
bool AdmitKey(Display* display, XEvent* event, const unsigned char* wire, XlibConversion xlib) {
  if (!xlib(display, event, wire)) return false;
  return display != watched || backlog.Admit(*event);
}

}  // namespace

bool KeyBacklog::Admit(const XEvent& key) {
  if (held_.empty() && allowance_ > 0) {
    --allowance_;
    // Keys let in during a look are read by that same look, so only those entering between looks
    // are marked as waiting.
    if (!in_look_) queued_ = true;
    return true;
  }
  held_.push_back(key);
  return false;
}

std::vector<XEvent> KeyBacklog::StartLook(int count) {
  in_look_ = true;
  count_ = std::max(count, 0);
  if (queued_ && !held_.empty()) {
    // count_ is already set, so EndLook still restores a full allowance after this early return.
    allowance_ = 0;
    return {};
  }
  const auto n = std::min(static_cast<std::size_t>(std::max(count, 0)), held_.size());
  std::vector<XEvent> back(held_.begin(), held_.begin() + static_cast<std::ptrdiff_t>(n));
  held_.erase(held_.begin(), held_.begin() + static_cast<std::ptrdiff_t>(n));
  // With a count of 32 and 10 keys held, 10 go back and 22 more may enter; with 40 held, 32 go
  // back, none may enter and 8 stay.
  allowance_ = count_ - static_cast<int>(n);
  return back;
}

void WatchKeyBacklog(SDL_Window* window) {
  Display* display = X11DisplayOf(window);
  if (display == nullptr) return;
  // Held events belong to the connection they were read from, so a new one starts empty; watching
  // the same one again keeps its backlog.
  if (display != watched) backlog = KeyBacklog{};
  watched = display;
  HookWireEvents(display, KeyPress, &AdmitKey);
  HookWireEvents(display, KeyRelease, &AdmitKey);
}

void StartKeyLook(SDL_Window* window, int count) {
  Display* display = X11DisplayOf(window);
  if (display == nullptr || display != watched) return;
  std::vector<XEvent> back = backlog.StartLook(count);
  // Each goes to the head: the newest first, so that the oldest is read first.
  for (auto k = back.rbegin(); k != back.rend(); ++k) PutBackEvent(display, &*k);
}

void EndKeyLook() {
  backlog.EndLook();
}

bool KeysHeldBack() {
  return backlog.held() > 0;
}

}  // namespace tarvel
