// What the window keeps out of Xlib's queue in a flood, on made X events: a backlog of keys handed
// on a look's share at a time, in order, and the keyboard's map changes merged into one and paced.
#include <X11/extensions/XKB.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <deque>
#include <vector>

#include "machines/window/x11_key_backlog.h"
#include "machines/window/x11_keymap_changes.h"

namespace tarvel {
namespace {

XEvent Key(int n) {
  XEvent e{};
  e.xkey.type = n % 2 == 0 ? KeyPress : KeyRelease;
  e.xkey.serial = static_cast<unsigned long>(n);
  return e;
}

// Xlib's queue as the backlog sees it: admitted keys join its tail, those put back go to its head
// (the newest first, as the window does), and a look of SDL's reads it all, and what comes while
// it reads.
struct XlibQueue {
  KeyBacklog backlog;
  std::deque<int> queue;
  std::vector<int> read;  // by SDL, in order
  int next = 0;

  void Arrive(int n) {
    for (int i = 0; i < n; ++i, ++next) {
      if (backlog.Admit(Key(next))) queue.push_back(next);
    }
  }
  // Returns how many keys SDL read in the look.
  std::size_t Look(int arriving_meanwhile) {
    const std::size_t before = read.size();
    std::vector<XEvent> back = backlog.StartLook(kKeyEventsPerLook);
    for (auto k = back.rbegin(); k != back.rend(); ++k) {
      queue.push_front(static_cast<int>(k->xany.serial));
    }
    Arrive(arriving_meanwhile);
    for (int n : queue) read.push_back(n);
    queue.clear();
    backlog.EndLook();
    return read.size() - before;
  }
};

// However the keys come (between the looks, during them, in bursts far over a look's share), SDL
// reads every one, in the order they came, and never more than a look's share of them plus what
// entered the queue since the last look.
TEST(KeyBacklogTest, AFloodReachesSdlALooksShareAtATimeInOrder) {
  XlibQueue x;
  x.Arrive(500);
  std::size_t most = 0;
  for (int look = 0; look < 10; ++look) {
    most = std::max(most, x.Look(look % 3 == 0 ? 40 : 5));
    x.Arrive(look % 2 == 0 ? 100 : 0);
  }
  while (x.backlog.held() > 0 || !x.queue.empty()) most = std::max(most, x.Look(0));
  ASSERT_EQ(static_cast<int>(x.read.size()), x.next);
  for (int i = 0; i < x.next; ++i) ASSERT_EQ(x.read[static_cast<std::size_t>(i)], i) << i;
  EXPECT_LE(most, static_cast<std::size_t>(2 * kKeyEventsPerLook));
}

// Without a flood nothing waits: a key typed between looks goes straight to Xlib's queue, where
// it wakes a window asleep until the next event.
TEST(KeyBacklogTest, KeysTypedBetweenLooksAreNotHeld) {
  XlibQueue x;
  for (int look = 0; look < 5; ++look) {
    x.Arrive(2);
    EXPECT_EQ(x.queue.size(), 2u);
    x.Look(1);
  }
  EXPECT_EQ(x.backlog.held(), 0u);
  EXPECT_EQ(x.read.size(), 15u);
}

constexpr int kXkbEvent = 85;

using Wire = std::array<unsigned char, 32>;

Wire CoreMapping(int request, int first, int count) {
  Wire w{};
  w[0] = MappingNotify;
  w[8] = static_cast<unsigned char>(request);
  w[9] = static_cast<unsigned char>(first);
  w[10] = static_cast<unsigned char>(count);
  return w;
}

Wire XkbEvent(int xkb_type, int first_key_sym, int key_syms) {
  Wire w{};
  w[0] = kXkbEvent;
  w[1] = static_cast<unsigned char>(xkb_type);
  w[16] = static_cast<unsigned char>(first_key_sym);
  w[17] = static_cast<unsigned char>(key_syms);
  return w;
}

bool FakeXlib(Display* /*display*/, XEvent* event, const unsigned char* wire) {
  event->type = wire[0];
  event->xany.serial = 7;
  return true;
}

struct Handed {
  int request;
  int first;
  int count;
  bool operator==(const Handed&) const = default;
};

std::vector<Handed> Due(KeymapChangeHold& hold, std::int64_t now_ns) {
  std::vector<Handed> handed;
  for (const XEvent& e : hold.Due(nullptr, now_ns)) {
    EXPECT_EQ(e.type, MappingNotify);
    handed.push_back({e.xmapping.request,
                      e.xmapping.request == MappingKeyboard ? e.xmapping.first_keycode : 0,
                      e.xmapping.request == MappingKeyboard ? e.xmapping.count : 0});
  }
  return handed;
}

// The changes of key symbols and of the modifiers, from the core protocol and from XKB, are kept
// out of the queue; anything else is Xlib's.
TEST(KeymapChangeHoldTest, TakesTheKeyboardsMapChangesAndLeavesTheRest) {
  struct Case {
    const char* what;
    Wire wire;
    bool taken;
  };
  const Case cases[] = {
      {"core key symbols", CoreMapping(MappingKeyboard, 200, 1), true},
      {"core modifiers", CoreMapping(MappingModifier, 0, 0), true},
      {"core pointer buttons", CoreMapping(MappingPointer, 0, 0), false},
      {"XKB key symbols", XkbEvent(XkbMapNotify, 150, 1), true},
      {"XKB map change without key symbols", XkbEvent(XkbMapNotify, 0, 0), false},
      {"XKB state", XkbEvent(XkbStateNotify, 150, 1), false},
      {"a key press", Wire{KeyPress}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KeymapChangeHold hold(kXkbEvent);
    XEvent event{};
    EXPECT_EQ(hold.Take(nullptr, &event, c.wire.data(), &FakeXlib), c.taken);
    EXPECT_EQ(Due(hold, 0).empty(), !c.taken);
  }
}

// Many changes are handed on as one of each kind, covering every key code they named: the first
// at once, then no more often than kKeymapChangeInterval.
TEST(KeymapChangeHoldTest, MergesTheChangesAndHandsThemOnAtMostOnceAnInterval) {
  KeymapChangeHold hold(kXkbEvent);
  XEvent event{};
  const auto take = [&](const Wire& w) {
    ASSERT_TRUE(hold.Take(nullptr, &event, w.data(), &FakeXlib));
  };
  take(CoreMapping(MappingKeyboard, 200, 1));
  take(CoreMapping(MappingModifier, 0, 0));
  take(XkbEvent(XkbMapNotify, 100, 2));
  take(CoreMapping(MappingKeyboard, 200, 1));
  EXPECT_EQ(Due(hold, 1000),
            (std::vector<Handed>{{MappingModifier, 0, 0}, {MappingKeyboard, 100, 101}}));
  EXPECT_TRUE(Due(hold, 2000).empty());  // nothing held
  take(CoreMapping(MappingKeyboard, 90, 1));
  take(CoreMapping(MappingKeyboard, 92, 1));
  EXPECT_TRUE(Due(hold, 1000 + kKeymapChangeInterval - 1).empty());
  EXPECT_EQ(Due(hold, 1000 + kKeymapChangeInterval),
            (std::vector<Handed>{{MappingKeyboard, 90, 3}}));
}

}  // namespace
}  // namespace tarvel
