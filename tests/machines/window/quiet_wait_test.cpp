// The window machine on a real X server (an Xvfb of the test's own): a long wait with nothing to
// show sleeps through its refreshes, and an event for the window still ends such a sleep at once.
#include <atomic>

#include "tests/machines/window/virtual_display.h"
#include "tests/machines/window/window_fixture.h"

namespace tarvel {
namespace {

class QuietWaitTest : public WindowMachineTest {
 protected:
  void SetUp() override {
    WindowMachineTest::SetUp();
    if (display_.display().empty()) GTEST_SKIP() << "no Xvfb to open a window on";
    const char* was = std::getenv("DISPLAY");
    if (was != nullptr) old_display_ = was;
    setenv("DISPLAY", display_.display().c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
  }
  void TearDown() override {
    WindowMachineTest::TearDown();
    if (old_display_) {
      setenv("DISPLAY", old_display_->c_str(), 1);
    } else {
      unsetenv("DISPLAY");
    }
  }

  // The wake-ups the statistics line counted, once the machine is shut down.
  unsigned long long WakeUps() {
    ::testing::internal::CaptureStderr();
    CloseGraph();
    machine_->Shutdown();
    const std::string err = ::testing::internal::GetCapturedStderr();
    const std::size_t at = err.find(" wake-ups");
    const std::size_t from = err.rfind(' ', at - 1);
    EXPECT_NE(at, std::string::npos) << err;
    return at == std::string::npos ? 0 : std::stoull(err.substr(from + 1, at - from - 1));
  }

  VirtualDisplay display_;
  std::optional<std::string> old_display_;
};

using Clock = std::chrono::steady_clock;

TEST_F(QuietWaitTest, ALongWaitWithNothingToShowSleepsThroughItsRefreshes) {
  Open(1.0, /*statistics=*/true);
  if (IsSkipped()) return;
  SetFillStyle(SolidFill, 14);
  Bar(100, 100, 199, 149);
  machine_->Wait(0, 1);  // shows the bar
  const auto begin = Clock::now();
  machine_->Wait(1, 1001);
  const auto took = Clock::now() - begin;
  // Still ends at its deadline (the first wait took part of the second's 1000 ms), and does not
  // hang.
  EXPECT_GE(took, std::chrono::milliseconds(950));
  EXPECT_LT(took, std::chrono::milliseconds(2000));
  EXPECT_EQ(ShownPixel(150, 120), Packed(DisplayedColor(14)));
  // A second of waking at every refresh would be some 60; sleeps of up to 100 ms make about 12.
  EXPECT_LT(WakeUps(), 25u);
}

TEST_F(QuietWaitTest, AnEventForTheWindowEndsTheSleepAtOnce) {
  Open(1.0);
  if (IsSkipped()) return;
  machine_->Wait(0, 1);
  // A quit (the window's close button) 310 ms into a long wait, some 90 ms before the sleep
  // under way would end by itself: the wait returns as soon as the event comes.
  std::atomic<Clock::rep> pushed{0};
  std::thread quit([&pushed] {
    std::this_thread::sleep_for(std::chrono::milliseconds(310));
    SDL_Event event{};
    event.type = SDL_QUIT;
    pushed = Clock::now().time_since_epoch().count();
    SDL_PushEvent(&event);
  });
  machine_->Wait(1, 2001);
  const auto returned = Clock::now();
  quit.join();
  EXPECT_EQ(EndRequested(), 1);
  const auto late = returned - Clock::time_point(Clock::duration(pushed.load()));
  EXPECT_LT(late, std::chrono::milliseconds(60))
      << std::chrono::duration_cast<std::chrono::milliseconds>(late).count() << " ms";
  // The request goes with the run that would have ended.
  std::FILE* console = std::tmpfile();
  { tarvel::Run run(MakeHeadlessMachine(), Console(console, false)); }
  std::fclose(console);
  EXPECT_EQ(EndRequested(), 0);
  SetScreenHooks(machine_.get());
}

}  // namespace
}  // namespace tarvel
