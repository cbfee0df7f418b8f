// Tests of the pacing on a fake clock: deadlines, stalls, presents due, looks at
// the events and waking. No display, no SDL.
#include "player/pacing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

namespace tarvel {
namespace {

constexpr Nanos kStart = 7 * kSecond;  // the clock at the first wait; any time will do
constexpr Nanos kRefresh = kSecond / 60;

// A clock that only moves when slept on, and then wakes late by a fixed overshoot.
struct FakeClock {
  Nanos now = kStart;
  Nanos overshoot = 0;
  void SleepUntil(Nanos target) { now = std::max(now, target) + overshoot; }
};

// One wait as the window machine makes it, without a picture to present: sleeps from refresh
// tick to refresh tick until the deadline has passed. Returns the deadline.
Nanos RunWait(Pacer& pacer, FakeClock& clock, std::uint64_t begin_ms, std::uint64_t end_ms) {
  const Nanos deadline = pacer.StartWait(clock.now, begin_ms, end_ms);
  for (;;) {
    pacer.TakePumpDue(clock.now);
    if (clock.now >= deadline) return deadline;
    clock.SleepUntil(pacer.NextTick(clock.now));
  }
}

TEST(PacerDeadlines, AreAbsoluteSoOversleepingNeverAddsUp) {
  struct Case {
    double speed;
    double wall_ms_per_show_second;
  };
  const Case cases[] = {{1.0, 1000.0}, {2.5, 400.0}, {10000.0, 0.1}, {0.0, 1000.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.speed);
    Pacer pacer(c.speed);
    // 300 waits of 7 ms of show time, every sleep waking 0.3 ms late.
    FakeClock clock{.now = kStart, .overshoot = 300'000};
    Nanos deadline = 0;
    std::uint64_t t = 0;
    for (; t < 2100; t += 7) deadline = RunWait(pacer, clock, t, t + 7);
    const double expected = static_cast<double>(kStart) + 2.1 * c.wall_ms_per_show_second * 1e6;
    EXPECT_NEAR(static_cast<double>(deadline), expected, 1.0);
    // The clock ends at the first refresh tick after the last deadline (plus one overshoot),
    // not a refresh or an overshoot later per wait.
    EXPECT_GE(clock.now, deadline);
    EXPECT_LE(clock.now, deadline + kDefaultRefreshPeriod + clock.overshoot);
  }
}

TEST(PacerDeadlines, FirstWaitAnchorsItsBeginAtNowAndLaterWaitsKeepTheAnchor) {
  Pacer pacer(2.0);
  EXPECT_FALSE(pacer.anchored());
  // The show may start its first wait at any show time.
  EXPECT_EQ(pacer.StartWait(kStart, 4000, 5000), kStart + 500 * kMillisecond);
  EXPECT_TRUE(pacer.anchored());
  EXPECT_EQ(pacer.DeadlineOf(4000), kStart);
  // A later wait, started late but within the stall limit, keeps to the first anchor.
  const Nanos late = kStart + 500 * kMillisecond + 200 * kMillisecond;
  EXPECT_EQ(pacer.StartWait(late, 5000, 6000), kStart + kSecond);
}

TEST(PacerDeadlines, AStallOverTheLimitStartsOverFromNow) {
  struct Case {
    Nanos behind;  // how far past the wait's deadline it starts
    bool reanchors;
  };
  const Case cases[] = {
      {0, false},
      {100 * kMillisecond, false},
      {kStallLimit, false},
      {kStallLimit + 1, true},
      {600 * kMillisecond, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.behind);
    Pacer pacer(1.0);
    pacer.StartWait(kStart, 0, 10);
    const Nanos now = pacer.DeadlineOf(20) + c.behind;
    const Nanos deadline = pacer.StartWait(now, 10, 20);
    EXPECT_EQ(deadline, c.reanchors ? now : kStart + 20 * kMillisecond);
    // Show time goes on from there at its speed instead of racing to catch up.
    EXPECT_EQ(pacer.DeadlineOf(320), deadline + 300 * kMillisecond);
    // Once moved, the anchor stays: the same time again is no stall.
    EXPECT_FALSE(pacer.ReanchorIfStalled(now, 20));
  }
}

TEST(PacerPresents, AreDueARefreshAfterTheLastAndEarlierWithVsync) {
  struct Case {
    Nanos period;
    bool vsync;
    Nanos due_after;
  };
  const Case cases[] = {
      {kRefresh, false, kRefresh},
      {kRefresh, true, kRefresh - 2 * kMillisecond},  // early by at most 2 ms
      {4 * kMillisecond, true, 3 * kMillisecond},     // a 250 Hz display: early by a quarter
      {4 * kMillisecond, false, 4 * kMillisecond},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.period << (c.vsync ? " vsync" : ""));
    Pacer pacer(1.0);
    pacer.SetRefresh(c.period, c.vsync);
    pacer.ScreenOpened();
    EXPECT_TRUE(pacer.PresentDue(kStart));  // the first picture of a window goes out at once
    pacer.Presented(kStart);
    EXPECT_EQ(pacer.NextPresentDue(), kStart + c.due_after);
    EXPECT_FALSE(pacer.PresentDue(kStart + c.due_after - 1));
    EXPECT_TRUE(pacer.PresentDue(kStart + c.due_after));
    // A present that showed nothing leaves the refresh free.
    pacer.NothingPresented();
    EXPECT_EQ(pacer.NextPresentDue(), kStart + c.due_after);
  }
}

TEST(PacerPresents, FallDueAtTheirRefreshOrWhenThePictureFirstWaited) {
  Pacer pacer(1.0);
  pacer.SetRefresh(kRefresh, false);
  pacer.Presented(kStart);
  const Nanos refresh = kStart + kRefresh;
  // Nothing seen waiting: due now.
  EXPECT_EQ(pacer.PresentFellDue(refresh + 5 * kMillisecond), refresh + 5 * kMillisecond);
  // Waiting since before the refresh: due at the refresh.
  pacer.PictureWaiting(kStart + kMillisecond);
  EXPECT_EQ(pacer.PresentFellDue(refresh + 5 * kMillisecond), refresh);
  // A present starts the count over; only the first sighting of a picture counts.
  pacer.Presented(refresh);
  pacer.PictureWaiting(refresh + kRefresh + 3 * kMillisecond);
  pacer.PictureWaiting(refresh + kRefresh + 9 * kMillisecond);
  EXPECT_EQ(pacer.PresentFellDue(refresh + kRefresh + 10 * kMillisecond),
            refresh + kRefresh + 3 * kMillisecond);
  // So does a present that showed nothing.
  pacer.NothingPresented();
  EXPECT_EQ(pacer.PresentFellDue(refresh + kRefresh + 10 * kMillisecond),
            refresh + kRefresh + 10 * kMillisecond);
}

TEST(PacerEvents, AreDueEveryIntervalAndAtOnceOnANewScreen) {
  Pacer pacer(1.0);
  EXPECT_TRUE(pacer.TakePumpDue(kStart));
  EXPECT_FALSE(pacer.TakePumpDue(kStart));
  EXPECT_FALSE(pacer.TakePumpDue(kStart + kPumpInterval - 1));
  EXPECT_TRUE(pacer.TakePumpDue(kStart + kPumpInterval));
  pacer.ScreenOpened();
  EXPECT_TRUE(pacer.TakePumpDue(kStart + kPumpInterval + 1));
}

TEST(PacerWake, TicksFallARefreshApartFromTheFirstWaitAndEachPresentIsDue) {
  Pacer pacer(1.0);
  pacer.SetRefresh(kRefresh, false);
  pacer.StartWait(kStart, 0, 1000);
  const struct {
    Nanos now;
    Nanos tick;
  } cases[] = {
      {kStart - 1, kStart},             // before the first wait: its start
      {kStart, kStart + kRefresh},      // on a tick: the next one
      {kStart + 1, kStart + kRefresh},  // between: the one ahead
      {kStart + 5 * kRefresh - 1, kStart + 5 * kRefresh},
      {kStart + 5 * kRefresh, kStart + 6 * kRefresh},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(pacer.NextTick(c.now), c.tick) << c.now - kStart;
    // The wait that starts between two ticks belongs to the one before.
    if (c.now >= kStart) {
      EXPECT_EQ(pacer.TickAtOrBefore(c.now), c.tick - kRefresh) << c.now - kStart;
    }
  }
  // A present counted from its tick leaves the next tick's present due, however late the first
  // one ended.
  for (bool vsync : {false, true}) {
    pacer.SetRefresh(kRefresh, vsync);
    pacer.Presented(kStart + kRefresh);
    EXPECT_TRUE(pacer.PresentDue(kStart + 2 * kRefresh)) << vsync;
    EXPECT_FALSE(pacer.PresentDue(kStart + kRefresh + kRefresh / 2)) << vsync;
  }
}

TEST(PacerWake, ALongSettledWaitEndsAtItsDeadlineAndAnyOtherAtTheTickAfter) {
  Pacer pacer(1.0);
  pacer.SetRefresh(kRefresh, false);
  pacer.StartWait(kStart, 0, 1000);
  const Nanos now = kStart + 3 * kRefresh + 1000;  // just past a tick
  const Nanos tick = kStart + 4 * kRefresh;
  const Nanos long_ago = kStart;               // a wait that has stood for three refreshes
  const Nanos just_now = now - kRefresh / 10;  // one of a burst of short waits
  const struct {
    Nanos started;
    Nanos deadline;
    bool settled;
    Nanos wake;
  } cases[] = {
      {long_ago, tick - kRefresh / 2, true, tick - kRefresh / 2},  // before the tick: the deadline
      {long_ago, tick - kRefresh / 2, false, tick},  // a picture to come: the tick, to show it
      {just_now, tick - kRefresh / 2, true, tick},   // short: the burst goes on at the tick
      {long_ago, tick, true, tick},                  // on the tick or after: the tick
      {long_ago, tick + kRefresh, true, tick},
      {long_ago, now - 1, true, tick},  // already past (a paused wait): ticks go on
  };
  for (const auto& c : cases) {
    EXPECT_EQ(pacer.NextWake(now, c.started, c.deadline, c.settled), c.wake)
        << c.started - kStart << " " << c.deadline - kStart << " " << c.settled;
  }
}

TEST(PacerWake, ALongSettledWaitSleepsThroughItsTicksUntilARefreshBeforeItsEnd) {
  Pacer pacer(1.0);
  pacer.SetRefresh(kRefresh, false);
  pacer.StartWait(kStart, 0, 5000);
  const Nanos now = kStart + 3 * kRefresh + 1000;  // just past a tick
  const Nanos tick = kStart + 4 * kRefresh;
  const Nanos started = kStart;
  const struct {
    Nanos started;
    Nanos deadline;
    bool settled;
    Nanos until;
  } cases[] = {
      // Far off: a sleep of the longest quiet length, however far the deadline.
      {started, now + kSecond, true, now + kLongestQuietSleep},
      {started, now + 60 * kSecond, true, now + kLongestQuietSleep},
      // Nearer: up to a refresh before it, the rest as NextWake has it.
      {started, now + kLongestQuietSleep, true, now + kLongestQuietSleep - kRefresh},
      {started, tick + 2 * kRefresh, true, tick + kRefresh},
      // Nothing left to skip: the next tick is as far as that sleep would go.
      {started, tick + kRefresh, true, 0},
      {started, tick, true, 0},
      {started, now - 1, true, 0},  // already past (a paused wait)
      // A picture to come, or a short wait: the ticks.
      {started, now + kSecond, false, 0},
      {now - kRefresh, now + kRefresh / 2, true, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(pacer.QuietUntil(now, c.started, c.deadline, c.settled), c.until)
        << c.started - kStart << " " << c.deadline - kStart << " " << c.settled;
  }
}

// A speed change keeps the moment it is made at and paces what follows at the new speed; a step
// puts the clock's moment on the show time asked for, to the microsecond.
TEST(PacerDeadlines, ANewSpeedKeepsTheShowTimeOfItsMomentAndAStepLandsExactly) {
  for (const double from : {1.0, 0.75, 3.0}) {
    for (const double to : {0.25, 1.0, 1.25, 4.0}) {
      SCOPED_TRACE(std::to_string(from) + " to " + std::to_string(to));
      Pacer pacer(from);
      pacer.StartWait(kStart, 0, 10);
      const Nanos at = kStart + 1234 * kMillisecond;
      const std::uint64_t before = pacer.ShowTimeAt(at);
      pacer.SetSpeed(at, to);
      EXPECT_NEAR(static_cast<double>(pacer.ShowTimeAt(at)), static_cast<double>(before), 1.0);
      EXPECT_NEAR(static_cast<double>(pacer.ShowTimeAt(at + kSecond) - pacer.ShowTimeAt(at)),
                  to * 1e6, 1.0);
      for (const std::uint64_t us : {0ull, 16667ull, 33334ull, 255724999ull}) {
        pacer.MoveShowTime(at, us);
        EXPECT_EQ(pacer.ShowTimeAt(at), us);
      }
    }
  }
}

}  // namespace
}  // namespace tarvel
