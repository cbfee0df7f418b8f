// The window machine: shows the framebuffer in an SDL2 window, keeps show time on the wall clock
// and takes the keys typed into the window.
//
// Video path: the indexed framebuffer is converted through the displayed palette to ARGB (only
// the rows that changed), uploaded to a streaming texture, scaled by a whole factor with nearest
// pixels and centred with black borders. Frames are presented at most once per display refresh,
// and only when the picture changed or the window needs repainting.
//
// Timing: every wait ends at an absolute deadline, anchor + show time / speed, on a monotonic
// clock, so sleep overshoot never accumulates. The machine sleeps (never spins) and pumps window
// events every few milliseconds.
#include <SDL.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/graphics.h"
#include "platform/machine.h"
#include "platform/runtime.h"
#include "platform/sdl_audio.h"
#include "platform/sdl_keys.h"
#include "platform/signals.h"

namespace tarvel {
namespace {

using Nanos = std::int64_t;

constexpr Nanos kMillisecond = 1'000'000;
// Longest sleep between two looks at the window's events.
constexpr Nanos kPumpInterval = 5 * kMillisecond;
// Further behind than this, the process was stopped (suspended, debugger): start over from now
// instead of racing through the missed show time.
constexpr Nanos kStallLimit = 250 * kMillisecond;
// Room for the title bar and frame when choosing the window size.
constexpr int kDecorationWidth = 16;
constexpr int kDecorationHeight = 64;
constexpr int kDefaultRefreshHz = 60;

Nanos Now() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Sleeps until the clock reads target: a coarse sleep to about a millisecond before it, then one
// short sleep for the rest, so the wake-up is close without spinning or waking often.
void SleepUntil(Nanos target) {
  for (;;) {
    Nanos remaining = target - Now();
    if (remaining <= 0) return;
    Nanos chunk = remaining > 2 * kMillisecond ? remaining - kMillisecond : remaining;
    std::this_thread::sleep_for(std::chrono::nanoseconds(chunk));
  }
}

class WindowMachine final : public Machine {
 public:
  explicit WindowMachine(const WindowOptions& options)
      : options_(options), speed_(options.speed > 0 ? options.speed : 1.0) {}
  ~WindowMachine() override { Shutdown(); }

  bool OpenScreen() override;
  void CloseScreen() override;
  void Wait(std::uint64_t begin_ms, std::uint64_t end_ms) override;
  void TakeKeys(std::vector<KeyStroke>& keys) override;
  void Shutdown() override;
  void AttachAudio(ResidentPlayer* player) override { audio_.Attach(player); }

 private:
  bool StartVideo();
  bool OpenWindow();
  int WindowScale() const;
  void ReadRefreshPeriod();
  void PumpEvents();
  void HandleKeyDown(const SDL_KeyboardEvent& key);
  void ToggleFullScreen();
  Nanos NextPresentDue() const;
  bool NeedsPresent() const;
  void UploadFrame();
  void Present();

  // Wall time that show_ms of show time takes at the chosen speed.
  Nanos WallSpan(std::uint64_t show_ms) const {
    return static_cast<Nanos>(static_cast<double>(show_ms) * 1e6 / speed_);
  }
  Nanos DeadlineOf(std::uint64_t show_ms) const { return anchor_ + WallSpan(show_ms); }

  WindowOptions options_;
  double speed_;
  bool video_started_ = false;

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  bool vsync_ = false;
  Nanos refresh_period_ = 1'000'000'000 / kDefaultRefreshHz;

  // Show time zero on the monotonic clock; set by the first wait.
  bool anchored_ = false;
  Nanos anchor_ = 0;

  // What the texture holds: the indices and palette it was converted from.
  bool uploaded_any_ = false;
  std::uint64_t uploaded_generation_ = 0;
  std::array<std::uint32_t, 16> uploaded_palette_{};
  std::vector<std::uint8_t> uploaded_pixels_ = std::vector<std::uint8_t>(kScreenPixels);
  std::vector<std::uint32_t> argb_ = std::vector<std::uint32_t>(kScreenPixels);

  // What the window shows.
  bool shown_any_ = false;
  std::uint64_t shown_generation_ = 0;
  bool repaint_ = false;  // exposed, resized or switched: present even if the picture is the same
  Nanos last_present_ = 0;

  std::vector<KeyStroke> typed_;
  SdlAudio audio_;
};

bool WindowMachine::StartVideo() {
  if (video_started_) return true;
  // Ctrl-C and kill are ours: they end the show with 128 + the signal, not with a quit event.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  video_started_ = true;
  return true;
}

int WindowMachine::WindowScale() const {
  if (options_.scale > 0) return options_.scale;
  SDL_Rect usable{0, 0, kScreenWidth, kScreenHeight};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0 && SDL_GetDisplayBounds(0, &usable) != 0) {
    return 1;
  }
  int scale = std::min((usable.w - kDecorationWidth) / kScreenWidth,
                       (usable.h - kDecorationHeight) / kScreenHeight);
  return std::max(scale, 1);
}

bool WindowMachine::OpenWindow() {
  int scale = WindowScale();
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window_ = SDL_CreateWindow("Tarvel kesmorinda", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             kScreenWidth * scale, kScreenHeight * scale, flags);
  if (window_ == nullptr) return false;
  SDL_SetWindowMinimumSize(window_, kScreenWidth / 2, kScreenHeight / 2);

  renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
  if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (renderer_ != nullptr) {
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                 kScreenWidth, kScreenHeight);
  }
  if (texture_ == nullptr) {
    std::string cause = SDL_GetError();
    CloseScreen();
    SDL_SetError("%s", cause.c_str());
    return false;
  }
  SDL_RendererInfo info{};
  vsync_ =
      SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
  ReadRefreshPeriod();

  // Black until the first frame is due.
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderPresent(renderer_);
  SDL_StartTextInput();
  if (options_.fullscreen) SDL_ShowCursor(SDL_DISABLE);
  return true;
}

bool WindowMachine::OpenScreen() {
  if (window_ != nullptr) return true;
  if (!StartVideo() || !OpenWindow()) {
    const char* cause = SDL_GetError();
    std::fprintf(stderr,
                 "tarvel: cannot open a window (%s); run with --headless to play without a "
                 "screen\n",
                 cause != nullptr && *cause != '\0' ? cause : "unknown error");
    std::fflush(stderr);
    return false;
  }
  uploaded_any_ = false;
  shown_any_ = false;
  repaint_ = true;
  last_present_ = 0;
  return true;
}

void WindowMachine::CloseScreen() {
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  texture_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
}

void WindowMachine::Shutdown() {
  CloseScreen();
  audio_.Close();
  if (video_started_) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    video_started_ = false;
  }
}

void WindowMachine::ReadRefreshPeriod() {
  refresh_period_ = 1'000'000'000 / kDefaultRefreshHz;
  if (window_ == nullptr) return;
  SDL_DisplayMode mode{};
  int display = SDL_GetWindowDisplayIndex(window_);
  if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0) {
    refresh_period_ = 1'000'000'000 / mode.refresh_rate;
  }
}

void WindowMachine::ToggleFullScreen() {
  if (window_ == nullptr) return;
  bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  SDL_ShowCursor(full ? SDL_ENABLE : SDL_DISABLE);
  repaint_ = true;
}

void WindowMachine::HandleKeyDown(const SDL_KeyboardEvent& key) {
  if (IsFullScreenToggle(key.keysym.sym, key.keysym.mod)) {
    if (key.repeat == 0) ToggleFullScreen();
    return;
  }
  if (auto stroke = KeyStrokeForKey(key.keysym.sym, key.keysym.mod)) typed_.push_back(*stroke);
}

void WindowMachine::PumpEvents() {
  if (!video_started_) return;
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) {
    switch (event.type) {
      case SDL_QUIT:
        // Closing the window ends the show at once, like the machine being switched off.
        Halt(1);
      case SDL_KEYDOWN:
        HandleKeyDown(event.key);
        break;
      case SDL_TEXTINPUT:
        AppendTextStrokes(event.text.text, typed_);
        break;
      case SDL_WINDOWEVENT:
        switch (event.window.event) {
          case SDL_WINDOWEVENT_CLOSE:
            Halt(1);
          case SDL_WINDOWEVENT_DISPLAY_CHANGED:
            ReadRefreshPeriod();
            repaint_ = true;
            break;
          case SDL_WINDOWEVENT_EXPOSED:
          case SDL_WINDOWEVENT_SIZE_CHANGED:
          case SDL_WINDOWEVENT_RESTORED:
          case SDL_WINDOWEVENT_SHOWN:
            repaint_ = true;
            break;
          default:
            break;
        }
        break;
      case SDL_RENDER_TARGETS_RESET:
      case SDL_RENDER_DEVICE_RESET:
        // The texture's contents are gone: upload everything again.
        uploaded_any_ = false;
        repaint_ = true;
        break;
      default:
        break;
    }
  }
}

bool WindowMachine::NeedsPresent() const {
  if (renderer_ == nullptr) return false;
  // Some drivers block a vsynced present for as long as the window cannot be seen.
  if ((SDL_GetWindowFlags(window_) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) != 0) return false;
  return repaint_ || !shown_any_ || shown_generation_ != FrameGeneration();
}

Nanos WindowMachine::NextPresentDue() const {
  // With vsync the present itself waits for the blank; asking a little early lets it catch the
  // next one instead of the one after.
  Nanos early = vsync_ ? std::min<Nanos>(2 * kMillisecond, refresh_period_ / 4) : 0;
  return last_present_ + refresh_period_ - early;
}

void WindowMachine::UploadFrame() {
  std::uint64_t generation = FrameGeneration();
  if (uploaded_any_ && generation == uploaded_generation_) return;

  std::array<std::uint32_t, 16> palette{};
  for (int k = 0; k < 16; ++k) {
    Rgb c = DisplayedColor(k);
    palette[k] = 0xff000000u | (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b;
  }
  const std::uint8_t* pixels = FramePixels();
  bool all = !uploaded_any_ || palette != uploaded_palette_;

  // Only the band of rows that changed is converted and uploaded.
  int first = kScreenHeight;
  int last = -1;
  for (int y = 0; y < kScreenHeight; ++y) {
    std::size_t row = std::size_t{static_cast<unsigned>(y)} * kScreenWidth;
    if (!all && std::memcmp(pixels + row, uploaded_pixels_.data() + row, kScreenWidth) == 0) {
      continue;
    }
    for (std::size_t x = row; x < row + kScreenWidth; ++x) argb_[x] = palette[pixels[x] & 15];
    first = std::min(first, y);
    last = y;
  }
  if (last >= first) {
    std::size_t begin = std::size_t{static_cast<unsigned>(first)} * kScreenWidth;
    std::size_t end = std::size_t{static_cast<unsigned>(last + 1)} * kScreenWidth;
    std::memcpy(uploaded_pixels_.data() + begin, pixels + begin, end - begin);
    SDL_Rect band{0, first, kScreenWidth, last - first + 1};
    SDL_UpdateTexture(texture_, &band, argb_.data() + begin,
                      kScreenWidth * static_cast<int>(sizeof(std::uint32_t)));
  }
  uploaded_palette_ = palette;
  uploaded_generation_ = generation;
  uploaded_any_ = true;
}

void WindowMachine::Present() {
  UploadFrame();
  int out_w = 0;
  int out_h = 0;
  SDL_GetRendererOutputSize(renderer_, &out_w, &out_h);
  int scale = std::min(out_w / kScreenWidth, out_h / kScreenHeight);
  SDL_Rect dest{};
  if (scale >= 1) {
    dest.w = kScreenWidth * scale;
    dest.h = kScreenHeight * scale;
  } else {
    // A window smaller than the screen: fit it, keeping the shape.
    dest.w = std::min(out_w, out_h * kScreenWidth / kScreenHeight);
    dest.h = dest.w * kScreenHeight / kScreenWidth;
  }
  dest.x = (out_w - dest.w) / 2;
  dest.y = (out_h - dest.h) / 2;

  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, texture_, nullptr, &dest);
  SDL_RenderPresent(renderer_);

  shown_generation_ = uploaded_generation_;
  shown_any_ = true;
  repaint_ = false;
  last_present_ = Now();
}

void WindowMachine::Wait(std::uint64_t begin_ms, std::uint64_t end_ms) {
  Nanos now = Now();
  if (!anchored_) {
    anchor_ = now - WallSpan(begin_ms);
    anchored_ = true;
  }
  Nanos deadline = DeadlineOf(end_ms);
  if (now - deadline > kStallLimit) {
    anchor_ += now - deadline;
    deadline = now;
  }
  for (;;) {
    PumpEvents();
    HaltOnSignal();
    now = Now();
    // The picture at a refresh is the framebuffer as it stands in this wait; once shown, the same
    // picture is not uploaded or presented again.
    if (NeedsPresent() && now >= NextPresentDue()) {
      Present();
      now = Now();
    }
    if (now >= deadline) return;
    Nanos wake = std::min(deadline, now + kPumpInterval);
    if (NeedsPresent()) wake = std::min(wake, std::max(now, NextPresentDue()));
    if (wake == deadline) {
      SleepUntil(deadline);
    } else {
      // Only a look at the events or a refresh: a little late does no harm.
      std::this_thread::sleep_for(std::chrono::nanoseconds(wake - now));
    }
  }
}

void WindowMachine::TakeKeys(std::vector<KeyStroke>& keys) {
  PumpEvents();
  keys.insert(keys.end(), typed_.begin(), typed_.end());
  typed_.clear();
}

}  // namespace

std::unique_ptr<Machine> MakeWindowMachine(const WindowOptions& options) {
  return std::make_unique<WindowMachine>(options);
}

}  // namespace tarvel
