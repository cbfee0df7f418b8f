// Tests of the window machine: the key translation, and the machine itself under SDL's offscreen
// video driver (no display needed).
#include "machines/window/window_machine.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/compose_run.h"
#include "machines/headless/headless_machine.h"
#include "machines/window/sdl_keys.h"
#include "platform/graphics/graphics.h"
#include "platform/runtime/machine.h"
#include "platform/runtime/run.h"
#include "platform/runtime/runtime.h"
#include "tests/support/test_support.h"

namespace tarvel {
namespace {

using Codes = std::vector<std::pair<int, int>>;

// Strokes as (code, scan) pairs, for comparing and printing.
Codes CodesOf(const std::vector<KeyStroke>& keys) {
  Codes codes;
  for (KeyStroke k : keys) codes.emplace_back(k.code, k.scan);
  return codes;
}

TEST(SdlKeys, KeysGiveCodesOrExtendedScanCodes) {
  struct Case {
    SDL_Keycode key;
    std::uint16_t mod;
    std::uint8_t code;
    std::uint8_t scan;
  };
  const Case cases[] = {
      {SDLK_ESCAPE, KMOD_NONE, 27, 0},   {SDLK_RETURN, KMOD_NONE, 13, 0},
      {SDLK_KP_ENTER, KMOD_NONE, 13, 0}, {SDLK_BACKSPACE, KMOD_NONE, 8, 0},
      {SDLK_TAB, KMOD_NONE, 9, 0},       {SDLK_TAB, KMOD_LSHIFT, 0, 15},
      {SDLK_F1, KMOD_NONE, 0, 59},       {SDLK_F5, KMOD_NONE, 0, 63},
      {SDLK_F10, KMOD_NONE, 0, 68},      {SDLK_F12, KMOD_NONE, 0, 134},
      {SDLK_HOME, KMOD_NONE, 0, 71},     {SDLK_UP, KMOD_NONE, 0, 72},
      {SDLK_PAGEUP, KMOD_NONE, 0, 73},   {SDLK_LEFT, KMOD_NONE, 0, 75},
      {SDLK_RIGHT, KMOD_NONE, 0, 77},    {SDLK_END, KMOD_NONE, 0, 79},
      {SDLK_DOWN, KMOD_NONE, 0, 80},     {SDLK_PAGEDOWN, KMOD_NONE, 0, 81},
      {SDLK_INSERT, KMOD_NONE, 0, 82},   {SDLK_DELETE, KMOD_NONE, 0, 83},
      {SDLK_KP_8, KMOD_NONE, 0, 72},     {SDLK_KP_PERIOD, KMOD_NONE, 0, 83},
  };
  for (const Case& c : cases) {
    auto stroke = KeyStrokeForKey(c.key, c.mod);
    ASSERT_TRUE(stroke.has_value()) << SDL_GetKeyName(c.key);
    EXPECT_EQ(stroke->code, c.code) << SDL_GetKeyName(c.key);
    EXPECT_EQ(stroke->scan, c.scan) << SDL_GetKeyName(c.key);
  }
}

TEST(SdlKeys, TextKeysAndWindowKeysGiveNoStroke) {
  // Printable keys arrive as text; F11 and Alt+Enter belong to the window; with Num Lock on the
  // keypad types digits (as text).
  EXPECT_FALSE(KeyStrokeForKey(SDLK_a, KMOD_NONE));
  EXPECT_FALSE(KeyStrokeForKey(SDLK_SPACE, KMOD_NONE));
  EXPECT_FALSE(KeyStrokeForKey(SDLK_LSHIFT, KMOD_LSHIFT));
  EXPECT_FALSE(KeyStrokeForKey(SDLK_F11, KMOD_NONE));
  EXPECT_FALSE(KeyStrokeForKey(SDLK_RETURN, KMOD_LALT));
  EXPECT_FALSE(KeyStrokeForKey(SDLK_KP_ENTER, KMOD_RALT));
  EXPECT_FALSE(KeyStrokeForKey(SDLK_KP_8, KMOD_NUM));

  EXPECT_TRUE(IsFullScreenToggle(SDLK_F11, KMOD_NONE));
  EXPECT_TRUE(IsFullScreenToggle(SDLK_RETURN, KMOD_LALT));
  EXPECT_FALSE(IsFullScreenToggle(SDLK_RETURN, KMOD_LCTRL));
}

TEST(SdlKeys, TextGivesPrintableAsciiOnly) {
  std::vector<KeyStroke> keys;
  AppendTextStrokes("A~ \xc3\xa4z\t", keys);  // a UTF-8 umlaut and a tab are dropped
  EXPECT_EQ(CodesOf(keys), (Codes{{'A', 0}, {'~', 0}, {' ', 0}, {'z', 0}}));
}

// The window machine on the offscreen driver, drawing through the graphics services.
class WindowMachineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    ResetGraphics();
  }
  void TearDown() override {
    if (machine_) {
      if (GraphicsIsOpen()) CloseGraph();
      machine_->Shutdown();
    }
    SetScreenHooks(nullptr);
    ResetGraphics();
    unsetenv("SDL_VIDEODRIVER");
    unsetenv("TARVEL_PRESENT");
  }

  // Opens graphics in a window of scale 1, or skips when this SDL has no offscreen driver.
  // Most tests here check how pictures reach the window, so they show each state whole (the
  // frame rule); the raster scan has tests of its own.
  void Open(double speed, bool statistics = false, DisplayRule rule = DisplayRule::kFrame,
            std::optional<Fit> fit = std::nullopt) {
    machine_ = MakeWindowMachine(WindowOptions{.scale = 1,
                                               .fullscreen = false,
                                               .speed = speed,
                                               .statistics = statistics,
                                               .fit = fit,
                                               .display = rule});
    SetScreenHooks(machine_.get());
    ::testing::internal::CaptureStderr();
    RegisterGraphDriver(EgaVgaDriverBlob());
    InitGraph(VGA, VGAHi, "");
    std::string err = ::testing::internal::GetCapturedStderr();
    if (!GraphicsIsOpen()) GTEST_SKIP() << "no offscreen video: " << err;
  }

  static SDL_Window* ShowWindow() {
    for (Uint32 id = 1; id < 256; ++id) {
      SDL_Window* w = SDL_GetWindowFromID(id);
      if (w != nullptr && std::strcmp(SDL_GetWindowTitle(w), "Tarvel kesmorinda") == 0) return w;
    }
    return nullptr;
  }

  // The colour the window shows at window pixel (x, y), as 0xRRGGBB: read back from the renderer
  // or, without one, from the window surface.
  static std::uint32_t WindowPixel(int x, int y) {
    SDL_Window* window = ShowWindow();
    if (window == nullptr) return 0xdeadbeef;
    if (SDL_Renderer* renderer = SDL_GetRenderer(window)) {
      SDL_Rect at{x, y, 1, 1};
      std::uint32_t argb = 0;
      SDL_RenderReadPixels(renderer, &at, SDL_PIXELFORMAT_ARGB8888, &argb, 4);
      return argb & 0xffffff;
    }
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (surface == nullptr || x >= surface->w || y >= surface->h) return 0xdeadbeef;
    std::uint32_t value = 0;
    std::memcpy(&value,
                static_cast<const std::uint8_t*>(surface->pixels) + y * surface->pitch + x * 4, 4);
    Uint8 r = 0, g = 0, b = 0;
    SDL_GetRGB(value, surface->format, &r, &g, &b);
    return (std::uint32_t{r} << 16) | (std::uint32_t{g} << 8) | b;
  }

  static void WindowSize(int& w, int& h) {
    SDL_Window* window = ShowWindow();
    w = h = 0;
    if (window == nullptr) return;
    if (SDL_Renderer* renderer = SDL_GetRenderer(window)) {
      SDL_GetRendererOutputSize(renderer, &w, &h);
    } else {
      SDL_GetWindowSizeInPixels(window, &w, &h);
    }
  }

  // The colour the window shows at framebuffer pixel (x, y), as 0xRRGGBB.
  static std::uint32_t ShownPixel(int x, int y) {
    int w = 0;
    int h = 0;
    WindowSize(w, h);
    int scale = std::max(1, std::min(w / kScreenWidth, h / kScreenHeight));
    return WindowPixel((w - kScreenWidth * scale) / 2 + x * scale,
                       (h - kScreenHeight * scale) / 2 + y * scale);
  }

  static std::uint32_t Packed(Rgb c) {
    return (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b;
  }

  // Short waits for 100 ms of wall time, not of show time: on a loaded machine the first present
  // may come late, and the waits after it then catch up at once without a refresh falling due.
  // Returns the show time reached.
  std::uint64_t WaitAWhile(std::uint64_t t) {
    const auto begin = std::chrono::steady_clock::now();
    for (; std::chrono::steady_clock::now() - begin < std::chrono::milliseconds(100); t += 3) {
      machine_->Wait(t, t + 3);
    }
    return t;
  }

  std::unique_ptr<Machine> machine_;
};

// Both ways to the window, whichever this machine would choose by itself.
class WindowPresentTest : public WindowMachineTest,
                          public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    WindowMachineTest::SetUp();
    setenv("TARVEL_PRESENT", GetParam(), 1);
    // The offscreen driver's OpenGL surface keeps its first size, so what an OpenGL renderer
    // draws into a resized window cannot be read back; SDL's software renderer draws into the
    // window surface, which follows the size.
    if (std::string(GetParam()) == "renderer") setenv("SDL_RENDER_DRIVER", "software", 1);
  }
  void TearDown() override {
    WindowMachineTest::TearDown();
    unsetenv("SDL_RENDER_DRIVER");
  }
};

INSTANTIATE_TEST_SUITE_P(Paths, WindowPresentTest, ::testing::Values("surface", "renderer"));

TEST_P(WindowPresentTest, ShowsChangesAndRepaintsAfterAResize) {
  Open(1.0, false, DisplayRule::kFrame, Fit::kInteger);
  if (IsSkipped()) return;
  EXPECT_EQ(SDL_GetRenderer(ShowWindow()) != nullptr, std::string(GetParam()) == "renderer");
  SetBkColor(9);
  SetFillStyle(SolidFill, 14);
  Bar(100, 100, 199, 149);
  machine_->Wait(0, 1);
  EXPECT_EQ(ShownPixel(150, 120), Packed(DisplayedColor(14)));
  EXPECT_EQ(ShownPixel(0, 0), Packed(PaletteColor(9)));

  // A small change far from the first: the box between them is shown right, the rest kept.
  SetFillStyle(SolidFill, 4);
  Bar(600, 400, 603, 403);
  PutPixel(5, 470, 2);
  std::uint64_t t = WaitAWhile(1);
  EXPECT_EQ(ShownPixel(601, 401), Packed(DisplayedColor(4)));
  EXPECT_EQ(ShownPixel(5, 470), Packed(DisplayedColor(2)));
  EXPECT_EQ(ShownPixel(150, 120), Packed(DisplayedColor(14)));
  EXPECT_EQ(ShownPixel(300, 300), Packed(PaletteColor(9)));

  // Twice the size and more: everything again at scale 2, centred, with black borders.
  SDL_SetWindowSize(ShowWindow(), 2 * kScreenWidth + 40, 2 * kScreenHeight + 20);
  t = WaitAWhile(t);
  int w = 0;
  int h = 0;
  WindowSize(w, h);
  ASSERT_EQ(w, 2 * kScreenWidth + 40);
  EXPECT_EQ(WindowPixel(20 + 2 * 150 + 1, 10 + 2 * 120 + 1), Packed(DisplayedColor(14)));
  EXPECT_EQ(WindowPixel(20 + 2 * 601, 10 + 2 * 401), Packed(DisplayedColor(4)));
  EXPECT_EQ(WindowPixel(20, 10), Packed(PaletteColor(9)));
  EXPECT_EQ(WindowPixel(19, 300), 0u);
  EXPECT_EQ(WindowPixel(w - 1, h - 1), 0u);

  // The background colour alone changes every pixel of index 0.
  SetBkColor(1);
  WaitAWhile(t);
  EXPECT_EQ(WindowPixel(20, 10), Packed(PaletteColor(1)));
  EXPECT_EQ(WindowPixel(20 + 2 * 150, 10 + 2 * 120), Packed(DisplayedColor(14)));
}

TEST_P(WindowPresentTest, AResizedWindowIsFilledSharply) {
  Open(1.0);
  if (IsSkipped()) return;
  SetBkColor(9);
  SetFillStyle(SolidFill, 14);
  Bar(100, 100, 199, 149);
  std::uint64_t t = WaitAWhile(0);
  // At its own size the window shows the picture 1:1.
  EXPECT_EQ(ShownPixel(150, 120), Packed(DisplayedColor(14)));
  // 1320x980: the largest 4:3 rectangle, 1306x980 at x = 7, not 1280x960 in the middle.
  SDL_SetWindowSize(ShowWindow(), 1320, 980);
  WaitAWhile(t);
  int w = 0;
  int h = 0;
  WindowSize(w, h);
  ASSERT_EQ(w, 1320);
  EXPECT_EQ(WindowPixel(6, 490), 0u);
  EXPECT_EQ(WindowPixel(8, 2), Packed(PaletteColor(9)));
  EXPECT_EQ(WindowPixel(1312, 977), Packed(PaletteColor(9)));
  EXPECT_EQ(WindowPixel(1313, 490), 0u);
  // The bar, 100..199 x 100..149 on the screen, scaled by 980 / 480.
  EXPECT_EQ(WindowPixel(7 + 150 * 1306 / 640, 125 * 980 / 480), Packed(DisplayedColor(14)));
}

TEST_F(WindowMachineTest, StatisticsCountAtMostOnePresentPerRefresh) {
  Open(1.0, /*statistics=*/true);
  if (IsSkipped()) return;
  // A new picture before every wait, for 300 ms of wall time.
  const auto begin = std::chrono::steady_clock::now();
  std::uint64_t t = 0;
  for (int x = 0; std::chrono::steady_clock::now() - begin < std::chrono::milliseconds(300);
       ++x, t += 2) {
    PutPixel(x % kScreenWidth, 10, 15);
    machine_->Wait(t, t + 2);
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  ::testing::internal::CaptureStderr();
  CloseGraph();
  machine_->Shutdown();
  machine_->Shutdown();  // the line comes once
  const std::string err = ::testing::internal::GetCapturedStderr();
  unsigned long long presents = 0;
  double show = 0;
  double played = 0;
  double hz = 0;
  ASSERT_EQ(std::sscanf(err.c_str(),
                        "tarvel: window: show time %lf s in %lf s of wall time; %llu presents (%*f "
                        "per second) on a %lf Hz display",
                        &show, &played, &presents, &hz),
            4)
      << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_DOUBLE_EQ(show, static_cast<double>(t) / 1000);
  EXPECT_GE(played, show);
  EXPECT_LE(played, seconds + 0.001);  // printed to the millisecond
  EXPECT_GT(hz, 0.0);
  EXPECT_GE(presents, 2u);
  EXPECT_LE(static_cast<double>(presents), seconds * hz + 2) << err;
}

TEST_F(WindowMachineTest, TheRasterScanShowsAFlashAsBandsOfTheRefreshTheBeamFinished) {
  // At 1/20 of real speed: three states of 10 ms, as a title card's flash, then a still screen.
  // Refresh 1 (16.7 to 33.3 ms of show time) is the latest the beam has finished from 32.0 ms to
  // 48.9 ms; the window shows it after the wait that ends at 40 ms: black above row 105 (drawn
  // before 20 ms), white to row 420 (before 30 ms), then grey again.
  Open(0.05, false, DisplayRule::kScan);
  if (IsSkipped()) return;
  const int states[] = {8, 0, 15, 8};
  std::uint64_t t = 0;
  for (int bk : states) {
    SetBkColor(bk);
    machine_->Wait(t, t + 10);
    t += 10;
  }
  EXPECT_EQ(ShownPixel(320, 0), Packed(PaletteColor(0)));
  EXPECT_EQ(ShownPixel(320, 104), Packed(PaletteColor(0)));
  EXPECT_EQ(ShownPixel(320, 105), Packed(PaletteColor(15)));
  EXPECT_EQ(ShownPixel(320, 419), Packed(PaletteColor(15)));
  EXPECT_EQ(ShownPixel(320, 420), Packed(PaletteColor(8)));
  EXPECT_EQ(ShownPixel(320, 479), Packed(PaletteColor(8)));
}

TEST_F(WindowMachineTest, ShowsTheFramebufferThroughTheDisplayedPalette) {
  Open(1.0);
  if (IsSkipped()) return;
  SetBkColor(9);
  SetFillStyle(SolidFill, 14);
  Bar(100, 100, 199, 149);
  // A short wait still shows the frame: the first present is due at once.
  machine_->Wait(0, 1);
  EXPECT_EQ(ShownPixel(150, 120), Packed(DisplayedColor(14)));
  EXPECT_EQ(ShownPixel(10, 10), Packed(DisplayedColor(0)));
  EXPECT_EQ(Packed(DisplayedColor(0)), Packed(PaletteColor(9)));

  // A change made during a run of short waits shows once the next refresh comes round.
  SetBkColor(8);
  SetFillStyle(SolidFill, 4);
  Bar(300, 300, 309, 309);
  WaitAWhile(1);
  EXPECT_EQ(ShownPixel(305, 305), Packed(DisplayedColor(4)));
  EXPECT_EQ(ShownPixel(150, 120), Packed(DisplayedColor(14)));
  EXPECT_EQ(ShownPixel(10, 10), Packed(PaletteColor(8)));
}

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

void PushKey(SDL_Keycode key, Uint16 mod) {
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.state = SDL_PRESSED;
  event.key.keysym.sym = key;
  event.key.keysym.mod = mod;
  SDL_PushEvent(&event);
}

void PushText(const char* text) {
  SDL_Event event{};
  event.type = SDL_TEXTINPUT;
  std::strncpy(event.text.text, text, sizeof event.text.text - 1);
  SDL_PushEvent(&event);
}

TEST_F(WindowMachineTest, HandsOverTypedKeysButKeepsTheFullScreenKeys) {
  Open(50.0);
  if (IsSkipped()) return;
  PushKey(SDLK_ESCAPE, KMOD_NONE);
  PushKey(SDLK_a, KMOD_NONE);
  PushText("a");
  PushKey(SDLK_F11, KMOD_NONE);
  PushKey(SDLK_RETURN, KMOD_LALT);
  PushKey(SDLK_RETURN, KMOD_NONE);
  PushKey(SDLK_F1, KMOD_NONE);
  std::vector<KeyStroke> keys;
  machine_->TakeKeys(keys);
  EXPECT_EQ(CodesOf(keys), (Codes{{27, 0}, {'a', 0}, {13, 0}, {0, 59}}));

  keys.clear();
  machine_->Wait(0, 5);
  machine_->TakeKeys(keys);
  EXPECT_TRUE(keys.empty());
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
