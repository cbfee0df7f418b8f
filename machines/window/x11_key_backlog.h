// A backlog of key events kept out of Xlib's queue, so that one look at the window's events hands
// SDL only so many. SDL reads every event in the queue in one look, and all that come while it
// reads; for every key released it also scans the whole queue for a key repeat, so a backlog
// costs its square, and a flood of keys would hold the show for as long as the flood lasts.
// Depends on SDL2 video and x11_wire_events (Xlib's events as it reads them).
#pragma once

#include <SDL.h>

#include <cstddef>
#include <deque>
#include <vector>

#include "machines/window/x11_window.h"
#include "machines/window/x11_wire_events.h"

namespace tarvel {

// The key events held back, oldest first, and how many more may enter Xlib's queue.
class KeyBacklog {
 public:
  // A key event as Xlib converted it: true when it goes into Xlib's queue, false when it is held
  // here. Once one is held, every later one is too, so that they keep their order.
  bool Admit(const XEvent& key);
  // A look at the events begins (SDL reads Xlib's queue and the connection, all of it): the keys
  // to put back at the head of Xlib's queue, oldest first, at most count; count less those is how
  // many more may enter the queue until the look ends. When keys entered the queue since the last
  // look and a backlog waits behind them, none are put back and none enter: they would go before
  // the older keys, and after this look the queue holds no keys.
  std::vector<XEvent> StartLook(int count);
  // Until the next look as many as a look takes may enter the queue (a key typed while the window
  // sleeps wakes it at once), unless a backlog waits; the rest is held, in order. SDL's own waits
  // for an event (a window mapped, unmapped) never wait for a key.
  void EndLook() {
    allowance_ = count_;
    in_look_ = false;
    queued_ = false;
  }
  std::size_t held() const { return held_.size(); }

 private:
  std::deque<XEvent> held_;
  int count_ = kKeyEventsPerLook;
  int allowance_ = kKeyEventsPerLook;
  bool in_look_ = false;
  bool queued_ = false;  // keys may wait in Xlib's queue, entered since the last look
};

}  // namespace tarvel
