// The window machine on a real X server (an Xvfb of the test's own): a long wait with nothing to
// show sleeps through its refreshes, and an event for the window still ends such a sleep at once.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <unistd.h>

#include <atomic>

#include "tests/machines/window/window_fixture.h"

extern char** environ;

namespace tarvel {
namespace {

// Xvfb on a display number it chooses itself, for the length of one test. display() is empty
// when it could not start (not installed, say).
class VirtualDisplay {
 public:
  VirtualDisplay() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // Xvfb writes the display's number to standard output once it takes connections.
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    std::vector<std::string> args = {"Xvfb", "-displayfd", "1",         "-screen",
                                     "0",    "800x600x24", "-nolisten", "tcp"};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawnp(&pid_, "Xvfb", &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    std::string number;
    pollfd ready{fds[0], POLLIN, 0};
    char c = 0;
    while (pid_ > 0 && ::poll(&ready, 1, 10000) == 1 && ::read(fds[0], &c, 1) == 1 && c != '\n') {
      number += c;
    }
    ::close(fds[0]);
    if (!number.empty()) display_ = ":" + number;
  }
  ~VirtualDisplay() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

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
