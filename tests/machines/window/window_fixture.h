// The window machine on SDL's offscreen video driver (no display needed), drawing through the
// graphics services, and reading back what the window shows.
#pragma once

#include <SDL.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/compose_run.h"
#include "machines/headless/headless_machine.h"
#include "machines/window/sdl_keys.h"
#include "machines/window/window_machine.h"
#include "platform/graphics/graphics.h"
#include "platform/runtime/machine.h"
#include "platform/runtime/run.h"
#include "platform/runtime/runtime.h"
#include "tests/support/test_support.h"

namespace tarvel {

// SDL's offscreen driver loads Mesa's EGL and its software driver and unloads them again; the
// blocks they keep then show as leaks of unknown modules that no suppression can name. Kept
// loaded (when this machine has them), those blocks stay reachable from the libraries' own data
// and the leak checker goes on checking everything else.
inline const bool kMesaKeptLoaded = [] {
  for (const char* lib : {"libEGL_mesa.so.0", "libEGL.so.1", "libGLX_mesa.so.0",
                          "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"}) {
    dlopen(lib, RTLD_LAZY | RTLD_NODELETE);
  }
  return true;
}();

using Codes = std::vector<std::pair<int, int>>;

// Strokes as (code, scan) pairs, for comparing and printing.
inline Codes CodesOf(const std::vector<KeyStroke>& keys) {
  Codes codes;
  for (KeyStroke k : keys) codes.emplace_back(k.code, k.scan);
  return codes;
}
inline Codes CodesOf(const std::vector<TypedKey>& keys) {
  Codes codes;
  for (const TypedKey& k : keys) codes.emplace_back(k.key.code, k.key.scan);
  return codes;
}

// Typed text, as SDL gives it after the key press.
inline void PushText(const char* text) {
  SDL_Event event{};
  event.type = SDL_TEXTINPUT;
  std::strncpy(event.text.text, text, sizeof event.text.text - 1);
  SDL_PushEvent(&event);
}

// A key press, and the text it types when it types any.
inline void PushKey(SDL_Keycode key, Uint16 mod = KMOD_NONE, const char* text = nullptr) {
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.state = SDL_PRESSED;
  event.key.keysym.sym = key;
  event.key.keysym.mod = mod;
  SDL_PushEvent(&event);
  if (text != nullptr) PushText(text);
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
                                               .display = rule,
                                               .screenshot = screenshot_,
                                               .controls = controls_,
                                               .settings = settings_,
                                               .keep_settings = keep_settings_});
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
      if (w != nullptr && std::strncmp(SDL_GetWindowTitle(w), "Tarvel kesmorinda", 17) == 0) {
        return w;
      }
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
  // What Open gives the window besides.
  bool controls_ = true;
  PlayerSettings settings_;
  std::function<void(const std::uint8_t*, std::uint64_t)> screenshot_;
  std::function<void(const PlayerSettings&)> keep_settings_;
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

}  // namespace tarvel
