// The window machine itself: the wall clock, stalls, typed keys, closing the window, no display,
// and the whole show under Xvfb.
#include <filesystem>

#include "machines/window/event_pump.h"
#include "tests/machines/window/window_fixture.h"

namespace tarvel {
namespace {

TEST_F(WindowMachineTest, WaitsFollowTheWallClockAtTheGivenSpeed) {
  Open(20.0);
  if (IsSkipped()) return;
  using Clock = std::chrono::steady_clock;
  auto start = Clock::now();
  std::uint64_t t = 0;
  for (int i = 0; i < 100; ++i, t += 3) machine_->Wait(t, t + 3);  // many short delays
  machine_->Wait(t, t + 700);
  t += 700;
  double elapsed_ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  // 1000 ms of show time at speed 20. Deadlines are absolute, so never early; the upper bound only
  // says it neither hangs nor crawls.
  EXPECT_GE(elapsed_ms, 1000.0 / 20.0 - 1.0);
  EXPECT_LT(elapsed_ms, 5000.0);
}

TEST_F(WindowMachineTest, StartsOverAfterAStallInsteadOfRacing) {
  Open(1.0);
  if (IsSkipped()) return;
  machine_->Wait(0, 10);
  std::this_thread::sleep_for(std::chrono::milliseconds(600));  // as if the process was stopped
  machine_->Wait(10, 20);
  auto start = std::chrono::steady_clock::now();
  machine_->Wait(20, 320);
  double elapsed_ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  // Without starting over, this wait would already be 290 ms late and return at once.
  EXPECT_GE(elapsed_ms, 200.0);
}

// With the controls off, as on the original machine: F1 and the rest are the show's.
TEST_F(WindowMachineTest, HandsOverTypedKeysButKeepsTheFullScreenKeys) {
  controls_ = false;
  Open(50.0);
  if (IsSkipped()) return;
  PushKey(SDLK_ESCAPE, KMOD_NONE);
  PushKey(SDLK_a, KMOD_NONE);
  PushText("a");
  PushKey(SDLK_F11, KMOD_NONE);
  PushKey(SDLK_RETURN, KMOD_LALT);
  PushKey(SDLK_RETURN, KMOD_NONE);
  PushKey(SDLK_F1, KMOD_NONE);
  std::vector<TypedKey> keys;
  machine_->TakeKeys(keys);
  EXPECT_EQ(CodesOf(keys), (Codes{{27, 0}, {'a', 0}, {13, 0}, {0, 59}}));

  keys.clear();
  machine_->Wait(0, 5);
  machine_->TakeKeys(keys);
  EXPECT_TRUE(keys.empty());
}

// A clock that moves a millisecond each time it is read.
Nanos fake_now = 0;
Nanos FakeClock() {
  return fake_now++ * kMillisecond;
}

// A flood of events is taken a budget at a time: what the budget leaves stays queued, in order,
// for the next look.
TEST_F(WindowMachineTest, OneLookAtTheEventsTakesThemOnlyUntilItsBudgetIsSpent) {
  Open(1.0);
  if (IsSkipped()) return;
  MachineKeys keys;
  std::vector<PumpedKey> typed;
  PumpEvents(ShowWindow(), keys, typed, PumpBudget{&FakeClock, kSecond});
  for (const char* letter : {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"}) PushText(letter);
  fake_now = 0;
  PumpEvents(ShowWindow(), keys, typed, PumpBudget{&FakeClock, 4 * kMillisecond});
  EXPECT_EQ(typed.size(), 3u);  // the budget from 0 ms: events read at 1, 2 and 3 ms
  PumpEvents(ShowWindow(), keys, typed, PumpBudget{&FakeClock, kSecond});
  std::vector<KeyStroke> strokes;
  for (const PumpedKey& k : typed) strokes.push_back(k.key);
  EXPECT_EQ(CodesOf(strokes), (Codes{{'a', 0},
                                     {'b', 0},
                                     {'c', 0},
                                     {'d', 0},
                                     {'e', 0},
                                     {'f', 0},
                                     {'g', 0},
                                     {'h', 0},
                                     {'i', 0},
                                     {'j', 0}}));
}

// The show's window, for switching full screen by hand.
class FullScreenSwitchTest : public WindowMachineTest {
 protected:
  void SetUp() override {
    WindowMachineTest::SetUp();
    Open(1.0);
    if (IsSkipped()) return;
    window_ = ShowWindow();
    ASSERT_NE(window_, nullptr);
    PumpEvents(window_, keys_, typed_, all_);  // whatever opening the window queued
  }
  bool Full() const { return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0; }
  WindowEvents Look() { return PumpEvents(window_, keys_, typed_, all_); }

  SDL_Window* window_ = nullptr;
  MachineKeys keys_;
  std::vector<PumpedKey> typed_;
  const PumpBudget all_{&FakeClock, kSecond};
};

// Each switch of full screen waits for the window manager inside SDL: the toggles taken in one
// look switch once when they are odd in number and not at all when even.
TEST_F(FullScreenSwitchTest, TogglesTakenTogetherSwitchOnceOrNotAtAll) {
  if (IsSkipped()) return;
  for (const int toggles : {1, 2, 3, 4, 5}) {
    SCOPED_TRACE(std::to_string(toggles) + " toggles");
    fake_now += kFullScreenSwitchInterval / kMillisecond;  // the last switch long enough back
    const bool was = Full();
    for (int i = 0; i < toggles; ++i)
      PushKey(i % 2 == 0 ? SDLK_F11 : SDLK_RETURN, i % 2 == 0 ? KMOD_NONE : KMOD_LALT);
    const WindowEvents events = Look();
    EXPECT_EQ(Full() != was, toggles % 2 == 1);
    EXPECT_EQ(events.repaint, toggles % 2 == 1);
    Look();  // the switch's own window events
  }
  EXPECT_TRUE(typed_.empty());
}

// With the player's keys, F is a full-screen key as F11 is, and none of it reaches the show.
TEST_F(FullScreenSwitchTest, FWithTheControlsSwitchesAsF11Does) {
  if (IsSkipped()) return;
  keys_.controls = true;
  fake_now += kFullScreenSwitchInterval / kMillisecond;
  const bool was = Full();
  PushKey(SDLK_f, KMOD_NONE, "f");
  const WindowEvents events = Look();
  EXPECT_NE(Full(), was);
  EXPECT_TRUE(events.controls.empty());
  Look();
  EXPECT_TRUE(typed_.empty());
}

// Switches follow one another no sooner than kFullScreenSwitchInterval: toggles that come sooner
// wait, and those since the last switch switch once when odd in number, not at all when even.
TEST_F(FullScreenSwitchTest, SwitchesKeepTheirIntervalAndCollapseTheTogglesBetween) {
  if (IsSkipped()) return;
  const Nanos interval_ms = kFullScreenSwitchInterval / kMillisecond;
  // At each look (ms on the fake clock): the toggles pressed before it, and whether the window is
  // full screen after it.
  struct Case {
    Nanos at_ms;
    int toggles;
    bool full;
  };
  const Case looks[] = {
      {0, 1, true},                  // the first switches at once
      {interval_ms / 2, 1, true},    // too soon: waits
      {interval_ms - 10, 0, true},   // still too soon
      {interval_ms + 5, 0, false},   // now, once
      {interval_ms + 50, 2, false},  // two wait, and come to nothing
      {3 * interval_ms, 0, false},
      {3 * interval_ms + 5, 3, true},  // long enough after the last: at once
  };
  const Nanos origin = fake_now + 100;
  for (const Case& look : looks) {
    SCOPED_TRACE(std::to_string(look.at_ms) + " ms");
    for (int i = 0; i < look.toggles; ++i) PushKey(SDLK_F11, KMOD_NONE);
    fake_now = origin + look.at_ms;
    Look();
    EXPECT_EQ(Full(), look.full);
  }
}

TEST_F(WindowMachineTest, PauseHoldsShowTimeUntilTheNextKeyWhichTheShowNeverSees) {
  Open(1.0);
  if (IsSkipped()) return;
  machine_->Wait(0, 1);
  PushKey(SDLK_PAUSE, KMOD_NONE);
  // The key that ends the pause, with its text, 300 ms later.
  std::thread resume([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    PushKey(SDLK_a, KMOD_NONE);
    PushText("a");
  });
  // 200 ms of show time, which alone would end before the resume; long enough that a loaded
  // machine can't be past it before the wait has looked at the pause key.
  const auto begin = std::chrono::steady_clock::now();
  machine_->Wait(1, 200);
  const auto took = std::chrono::steady_clock::now() - begin;
  resume.join();
  EXPECT_GE(took, std::chrono::milliseconds(300));
  std::vector<TypedKey> keys;
  machine_->TakeKeys(keys);
  EXPECT_TRUE(keys.empty()) << "the show saw " << keys.size() << " key(s)";
  // Show time goes on from where it stood: the next 20 ms take time, not nothing. Deadlines are
  // absolute and waits end at refresh ticks, so the wait before may have ended up to a refresh
  // (16.7 ms) past its deadline, and this one then takes as little as 3.3 ms.
  const auto next = std::chrono::steady_clock::now();
  machine_->Wait(200, 220);
  EXPECT_GE(std::chrono::steady_clock::now() - next, std::chrono::milliseconds(3));
  // And PrintScreen is the machine's too.
  PushKey(SDLK_PRINTSCREEN, KMOD_NONE);
  PushKey(SDLK_b, KMOD_NONE);
  PushText("b");
  machine_->Wait(220, 229);
  machine_->TakeKeys(keys);
  EXPECT_EQ(CodesOf(keys), (Codes{{'b', 0}}));
}

TEST_F(WindowMachineTest, ClosingTheWindowAsksTheRunToEndTheShowWithCodeOne) {
  Open(50.0);
  if (IsSkipped()) return;
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  // 2 s of wall time at speed 50, unless the wait ends early.
  const auto start = std::chrono::steady_clock::now();
  machine_->Wait(0, 100000);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  EXPECT_EQ(EndRequested(), 1);
  // The machine only asks; the run ends the show at its next wait, and forgets the request when
  // it is gone.
  std::FILE* console = std::tmpfile();
  {
    tarvel::Run run(MakeHeadlessMachine(), Console(console, false));
    int code = -1;
    try {
      Delay(1);
    } catch (const HaltRequest& halt) {
      code = halt.code;
    }
    EXPECT_EQ(code, 1);
  }
  std::fclose(console);
  EXPECT_EQ(EndRequested(), 0);
  SetScreenHooks(machine_.get());
}

// The show's window goes at its closegraph: hidden then, taken down at the end of the run (while
// the music's last buffers play) or when graphics open again, so that one window is left at most.
TEST_F(WindowMachineTest, ClosedGraphicsHideTheWindowAtOnceAndAReopeningShowsANewOne) {
  Open(50.0);
  if (IsSkipped()) return;
  const auto windows = [] {
    int shown = 0;
    int hidden = 0;
    for (Uint32 id = 1; id < 256; ++id) {
      if (SDL_Window* w = SDL_GetWindowFromID(id)) {
        ++((SDL_GetWindowFlags(w) & SDL_WINDOW_HIDDEN) != 0 ? hidden : shown);
      }
    }
    return std::pair{shown, hidden};
  };
  EXPECT_EQ(windows(), std::pair(1, 0));
  CloseGraph();
  EXPECT_EQ(windows(), std::pair(0, 1));
  machine_->Wait(0, 10);  // waits after closegraph show nothing and open nothing
  EXPECT_EQ(windows(), std::pair(0, 1));
  InitGraph(VGA, VGAHi, "");
  ASSERT_TRUE(GraphicsIsOpen());
  EXPECT_EQ(windows(), std::pair(1, 0));
  SetFillStyle(SolidFill, 14);
  Bar(0, 0, 9, 9);
  WaitAWhile(10);
  EXPECT_EQ(ShownPixel(5, 5), Packed(DisplayedColor(14)));
  CloseGraph();
  machine_->Shutdown();
  EXPECT_EQ(windows(), std::pair(0, 0));
}

TEST_F(WindowMachineTest, NoVideoMeansOneLineNamingTheCauseAndHeadless) {
  setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
  machine_ = MakeWindowMachine(WindowOptions{});
  ::testing::internal::CaptureStderr();
  bool opened = machine_->OpenScreen();
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_FALSE(opened);
  EXPECT_EQ(err.rfind("tarvel: cannot open a window (", 0), 0u) << err;
  EXPECT_NE(err.find("--headless"), std::string::npos) << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_EQ(err.back(), '\n');
}

// Started from a session without a display (a login over ssh, a service), the window cannot
// open: SDL would fall back to a driver that draws nowhere and the show would play unseen for
// four minutes. Instead: our line with the hint, the graphics error, code 1, at once. Whatever the
// home folder, the sound libraries tried on the way keep quiet: libpulse can make no folder in a
// home that is a file or empty, and would say so.
TEST(WindowShow, WithoutADisplayItSaysSoAndEnds) {
  const testing::ScratchDir scratch;
  const std::string& dir = scratch.path();
  // The tune, so that the music asks for an audio device.
  std::filesystem::copy_file(testing::DefaultTune(), dir + "/msx2.s3m");
  std::filesystem::copy_file(testing::DefaultTune(), dir + "/home-file");
  for (const std::string& home :
       std::vector<std::string>{"", "HOME='" + dir + "/home-file' ", std::string("HOME= ")}) {
    SCOPED_TRACE(home.empty() ? "HOME as it is" : home);
    const std::string command = "cd '" + dir + "' && env -u DISPLAY -u WAYLAND_DISPLAY -u " +
                                "SDL_VIDEODRIVER -u SDL_AUDIODRIVER -u PULSE_LOG " + home +
                                "timeout 20 " + testing::ShowBinary() + " >out.txt 2>err.txt";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1) << "124 means it played unseen until the time-out";
    EXPECT_EQ(testing::Slurp(dir + "/out.txt"),
              "Graphics error: Graphics not initialized (use InitGraph)\n");
    const std::string err = testing::Slurp(dir + "/err.txt");
    EXPECT_NE(err.find("tarvel: cannot open a window ("), std::string::npos) << err;
    EXPECT_NE(err.find("--headless"), std::string::npos) << err;
    // Our lines only (the window's, and the music's when there is no sound card): no library's.
    std::size_t start = 0;
    while (start < err.size()) {
      const std::size_t end = err.find('\n', start);
      EXPECT_EQ(err.compare(start, 8, "tarvel: "), 0) << err.substr(start, end - start);
      if (end == std::string::npos) break;
      start = end + 1;
    }
  }
}

// The whole show in a window on a virtual X server, fast.
TEST(WindowShow, RunsToTheEndUnderXvfb) {
  if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "xvfb-run is not installed";
  }
  std::string command = "xvfb-run -a -s '-screen 0 1280x1024x24' " + testing::ShowBinary() +
                        " --speed 50 >/dev/null 2>&1";
  int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace tarvel
