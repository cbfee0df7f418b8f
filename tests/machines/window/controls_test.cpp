// The player's controls in the window: caught before the show's keys, and each doing what it
// says; the on-screen display over the picture and never in it.
#include <atomic>
#include <cmath>

#include "platform/runtime/run.h"
#include "tests/machines/window/window_fixture.h"

namespace tarvel {
namespace {

// The show time the machine's clock stands at now, as a screenshot (S) names it; ~0 for none.
std::uint64_t ShowTimeOfAScreenshot(Machine& machine, std::uint64_t& saved_ms) {
  saved_ms = ~0ull;
  PushKey(SDLK_s, KMOD_NONE, "s");
  std::this_thread::sleep_for(std::chrono::milliseconds(12));  // the next look at the events is due
  std::vector<TypedKey> keys;
  machine.TakeKeys(keys);  // looks at the events
  return saved_ms;
}

double Elapsed(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since)
      .count();
}

// Every key of the table, with the text it types: none of it reaches the show; the keys that are
// no control do, and so does every key with the controls off.
TEST_F(WindowMachineTest, TheControlsNeverReachTheShow) {
  struct Key {
    SDL_Keycode sym;
    Uint16 mod;
    const char* text;
  };
  // The steps pause, and the toggles after them leave the show going, so that the key after them
  // is the show's and does not end a pause.
  const Key controls[] = {
      {SDLK_PERIOD, KMOD_NONE, "."},
      {SDLK_COMMA, KMOD_NONE, ","},
      {SDLK_SPACE, KMOD_NONE, " "},
      {SDLK_k, KMOD_NONE, "k"},
      {SDLK_k, KMOD_NONE, "k"},
      {SDLK_AUDIOPLAY, KMOD_NONE, nullptr},
      {SDLK_AUDIOPLAY, KMOD_NONE, nullptr},
      {SDLK_LEFT, KMOD_NONE, nullptr},
      {SDLK_RIGHT, KMOD_LSHIFT, nullptr},
      {SDLK_j, KMOD_NONE, "j"},
      {SDLK_l, KMOD_NONE, "l"},
      {SDLK_PAGEUP, KMOD_NONE, nullptr},
      {SDLK_PAGEDOWN, KMOD_NONE, nullptr},
      {SDLK_HOME, KMOD_NONE, nullptr},
      {SDLK_5, KMOD_NONE, "5"},
      {SDLK_LEFTBRACKET, KMOD_NONE, "["},
      {SDLK_RIGHTBRACKET, KMOD_NONE, "]"},
      {SDLK_BACKSPACE, KMOD_NONE, nullptr},
      {SDLK_UP, KMOD_NONE, nullptr},
      {SDLK_DOWN, KMOD_NONE, nullptr},
      {SDLK_m, KMOD_NONE, "m"},
      {SDLK_m, KMOD_NONE, "m"},
      {SDLK_s, KMOD_NONE, "s"},
      {SDLK_F1, KMOD_NONE, nullptr},
      {SDLK_SLASH, KMOD_LSHIFT, "?"},
      {SDLK_F1, KMOD_NONE, nullptr},
  };
  for (const bool on : {true, false}) {
    SCOPED_TRACE(on ? "controls on" : "controls off");
    controls_ = on;
    Open(1.0);
    if (IsSkipped()) return;
    std::vector<TypedKey> keys;
    machine_->TakeKeys(keys);
    keys.clear();
    for (const Key& k : controls) PushKey(k.sym, k.mod, k.text);
    PushKey(SDLK_a, KMOD_NONE, "a");
    PushKey(SDLK_ESCAPE);
    machine_->Wait(0, 20);  // looks at the events
    machine_->TakeKeys(keys);
    if (on) {
      EXPECT_EQ(CodesOf(keys), (Codes{{'a', 0}, {27, 0}}));
    } else {
      // Each key as the original machine gave it: the text, or the extended key's code.
      // The media keys give the show nothing; 'a' and ESC come after the rest.
      EXPECT_EQ(keys.size(), std::size(controls) - 2 + 2);
      EXPECT_EQ(CodesOf(keys).front(), (std::pair<int, int>{'.', 0}));
    }
    CloseGraph();
    machine_->Shutdown();
    machine_.reset();
    ResetGraphics();
  }
}

// Space holds show time and Space goes on; ']' plays faster (1.25, 1.5, 2) and Backspace at
// the run's speed again; Q ends the run as closing the window does.
TEST_F(WindowMachineTest, PauseSpeedAndQuitActAsTheySay) {
  Open(1.0);
  if (IsSkipped()) return;
  machine_->Wait(0, 1);
  PushKey(SDLK_SPACE, KMOD_NONE, " ");
  std::thread resume([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    PushKey(SDLK_k, KMOD_NONE, "k");
  });
  auto begin = std::chrono::steady_clock::now();
  machine_->Wait(1, 200);
  resume.join();
  EXPECT_GE(Elapsed(begin), 300.0);

  for (int i = 0; i < 3; ++i) PushKey(SDLK_RIGHTBRACKET, KMOD_NONE, "]");
  machine_->Wait(200, 203);  // takes the keys
  begin = std::chrono::steady_clock::now();
  machine_->Wait(203, 603);  // 400 ms at 2x
  const double fast = Elapsed(begin);
  EXPECT_GE(fast, 190.0);
  EXPECT_LT(fast, 320.0);
  PushKey(SDLK_BACKSPACE);
  machine_->Wait(603, 606);
  begin = std::chrono::steady_clock::now();
  machine_->Wait(606, 806);
  // At the run's speed again (at 2x it would take 100 ms); the key may be taken a look at the
  // events into this wait.
  EXPECT_GE(Elapsed(begin), 160.0);

  PushKey(SDLK_q, KMOD_NONE, "q");
  begin = std::chrono::steady_clock::now();
  machine_->Wait(806, 100000);
  EXPECT_LT(Elapsed(begin), 1000.0);
  EXPECT_EQ(EndRequested(), 1);
  // The request stands until a run is gone.
  std::FILE* console = std::tmpfile();
  { tarvel::Run run(MakeHeadlessMachine(), Console(console, false)); }
  std::fclose(console);
  SetScreenHooks(machine_.get());
}

// '.' pauses and moves show time to the start of the next refresh of the show's monitor, exactly;
// a step past the end of the wait under way ends it, and the show goes on through the waits that
// end before the moment stepped to while it stays paused.
TEST_F(WindowMachineTest, AStepForwardLandsOnTheNextRefreshAndStaysPaused) {
  std::uint64_t saved_ms = 0;
  screenshot_ = [&saved_ms](const std::uint8_t*, std::uint64_t ms) { saved_ms = ms; };
  Open(1.0);
  if (IsSkipped()) return;
  machine_->Wait(0, 50);
  std::thread keys([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    for (int i = 0; i < 12; ++i) PushKey(SDLK_PERIOD, KMOD_NONE, ".");
  });
  machine_->Wait(50, 200);  // ~90 ms in when paused, 12 refreshes (200 ms) on: past the end
  keys.join();
  const std::uint64_t t = ShowTimeOfAScreenshot(*machine_, saved_ms);
  // Show time is on a refresh's start: k x 1000/60 ms, to the millisecond below.
  const double refreshes = std::round(static_cast<double>(t) * 60 / 1000);
  EXPECT_EQ(t, static_cast<std::uint64_t>(std::ceil(refreshes * 1000 / 60 * 1000) / 1000)) << t;
  EXPECT_GE(t, 200u);
  EXPECT_LT(t, 500u);
  // Still paused: a wait that ends before the moment stepped to returns, one after does not.
  machine_->Wait(200, 201);
  std::thread go_on([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    PushKey(SDLK_SPACE, KMOD_NONE, " ");
  });
  const auto begin = std::chrono::steady_clock::now();
  machine_->Wait(201, t + 20);
  go_on.join();
  EXPECT_GE(Elapsed(begin), 200.0);
}

// ESC is the show's even while the player pauses: it goes on and the key reaches the show. With
// the controls off, the PC's Pause takes it as the key that ends the pause.
TEST_F(WindowMachineTest, EscWhilePausedGoesOnAndReachesTheShowUnlessTheControlsAreOff) {
  for (const bool controls : {true, false}) {
    SCOPED_TRACE(controls ? "controls on" : "controls off");
    controls_ = controls;
    Open(1.0);
    if (IsSkipped()) return;
    machine_->Wait(0, 10);
    if (controls) {
      PushKey(SDLK_SPACE, KMOD_NONE, " ");
    } else {
      PushKey(SDLK_PAUSE);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(12));  // the next look is due
    std::vector<TypedKey> keys;
    machine_->TakeKeys(keys);
    EXPECT_TRUE(keys.empty());
    PushKey(SDLK_ESCAPE);
    std::this_thread::sleep_for(std::chrono::milliseconds(12));
    machine_->TakeKeys(keys);
    if (controls) {
      ASSERT_EQ(keys.size(), 1u);
      EXPECT_EQ(keys[0].key.code, 27);
    } else {
      EXPECT_TRUE(keys.empty());
    }
    CloseGraph();
    machine_->Shutdown();
    machine_.reset();
    SetScreenHooks(nullptr);
    ResetGraphics();
  }
}

// Up and Down move the volume in tens, M mutes and a volume key ends the mute; the settings
// handed back at the end hold them.
TEST_F(WindowMachineTest, TheVolumeAndMuteAreKeptForTheNextRun) {
  settings_.volume = 50;
  PlayerSettings kept;
  keep_settings_ = [&kept](const PlayerSettings& s) { kept = s; };
  Open(1.0);
  if (IsSkipped()) return;
  for (SDL_Keycode k : {SDLK_UP, SDLK_UP, SDLK_DOWN, SDLK_UP}) PushKey(k);
  PushKey(SDLK_m, KMOD_NONE, "m");
  machine_->Wait(0, 10);
  CloseGraph();
  machine_->Shutdown();
  EXPECT_EQ(kept.volume, 70);
  EXPECT_TRUE(kept.muted);
  ASSERT_TRUE(kept.window.has_value());
  EXPECT_EQ(kept.window->w, kScreenWidth);
  EXPECT_FALSE(kept.window->fullscreen);
}

// The help panel and the bar lie over the picture in the window; a screenshot (S) has the
// picture only, as the framebuffer holds it; the title says when the show is paused.
TEST_P(WindowPresentTest, TheDisplayLiesOverThePictureAndNeverInIt) {
  std::vector<std::uint8_t> saved;
  screenshot_ = [&saved](const std::uint8_t* picture, std::uint64_t) {
    saved.assign(picture, picture + kScreenPixels);
  };
  Open(1.0);
  if (IsSkipped()) return;
  SetFillStyle(SolidFill, 14);
  Bar(0, 0, kScreenWidth - 1, kScreenHeight - 1);
  std::uint64_t t = WaitAWhile(0);
  const std::uint32_t yellow = Packed(DisplayedColor(14));
  ASSERT_EQ(ShownPixel(320, 240), yellow);
  ASSERT_EQ(ShownPixel(320, 470), yellow);

  PushKey(SDLK_F1);
  t = WaitAWhile(t);
  PushKey(SDLK_s, KMOD_NONE, "s");  // closes the help, and saves the picture
  t = WaitAWhile(t);
  PushKey(SDLK_F1);
  t = WaitAWhile(t);
  EXPECT_NE(ShownPixel(320, 240), yellow) << "no help panel over the middle";
  EXPECT_NE(ShownPixel(320, 470), yellow) << "no bar over the bottom";
  EXPECT_EQ(ShownPixel(5, 5), yellow) << "the picture around them";
  ASSERT_EQ(saved.size(), kScreenPixels);
  EXPECT_EQ(std::count(saved.begin(), saved.end(), 14), kScreenPixels);

  PushKey(SDLK_UP);  // the next key: the help goes
  t = WaitAWhile(t);
  EXPECT_EQ(ShownPixel(320, 240), yellow);
  // The bar goes 1.5 s after the last control.
  const auto begin = std::chrono::steady_clock::now();
  while (Elapsed(begin) < 1700) t = WaitAWhile(t);
  EXPECT_EQ(ShownPixel(320, 470), yellow);

  // The title while paused (read while the show waits, before the key that goes on).
  std::string paused_title;
  PushKey(SDLK_SPACE, KMOD_NONE, " ");
  std::thread go_on([&paused_title] {
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    paused_title = SDL_GetWindowTitle(ShowWindow());
    PushKey(SDLK_SPACE, KMOD_NONE, " ");
  });
  machine_->Wait(t, t + 50);
  go_on.join();
  EXPECT_EQ(paused_title, "Tarvel kesmorinda - paused");
  EXPECT_EQ(std::string(SDL_GetWindowTitle(ShowWindow())), "Tarvel kesmorinda");
}

}  // namespace
}  // namespace tarvel
