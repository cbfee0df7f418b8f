// The window machine: shows the framebuffer in an SDL2 window, keeps show time on the wall clock
// and takes the keys typed into the window.
//
// Video: frames are shown at most once per display refresh, and only when the picture changed or
// the window needs repainting. The screen is scaled by a whole factor with nearest pixels and
// centred with black borders (shrunk to fit a window smaller than the screen). Two ways to the
// window, chosen when it opens:
// - renderer: with a GPU. The indexed pixels are converted through the displayed palette into a
//   streaming texture (only the changed rectangle), which the GPU scales; presents are vsynced
//   when the driver offers it.
// - surface: without one (SDL's software renderer, or OpenGL on a software rasterizer such as
//   Mesa's llvmpipe). There a renderer clears, scales and copies the whole window in the
//   processor on every refresh: under Xvfb the first minute of the show took 15% of a core that
//   way, either renderer. Instead the changed rectangle is converted and scaled straight into the
//   window's surface and only that rectangle goes to the window system (XShm on X11): 2%.
// The hint TARVEL_PRESENT ("renderer" or "surface", from the environment or SDL_SetHint) forces
// one, for tests and for drivers that choose badly.
//
// Timing: every wait ends at an absolute deadline, anchor + show time / speed, on the monotonic
// clock, so sleep overshoot never accumulates. The machine sleeps (never spins) until the next of
// the deadline, a due refresh and a look at the window's events (every few milliseconds).
#include "machines/window/window_machine.h"

#include <SDL.h>
#include <SDL_opengl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "display/scaling.h"
#include "machines/window/sdl_audio.h"
#include "machines/window/sdl_keys.h"
#include "platform/graphics/graphics.h"
#include "platform/runtime/run.h"

namespace tarvel {
namespace {

using Nanos = std::int64_t;

constexpr Nanos kMillisecond = 1'000'000;
constexpr Nanos kSecond = 1'000'000'000;
// Longest time between two looks at the window's events, which is also how late a typed key can
// reach the show.
constexpr Nanos kPumpInterval = 5 * kMillisecond;
// Further behind than this, the process was stopped (suspended, debugger): start over from now
// instead of racing through the missed show time.
constexpr Nanos kStallLimit = 250 * kMillisecond;
// A present this long after it fell due counts as late in the statistics.
constexpr Nanos kLatePresent = 2 * kMillisecond;
// Room for the title bar and frame when choosing the window size.
constexpr int kDecorationWidth = 16;
constexpr int kDecorationHeight = 64;
constexpr int kDefaultRefreshHz = 60;
constexpr const char* kPresentHint = "TARVEL_PRESENT";
constexpr const char* kTitle = "Tarvel kesmorinda";

// The monotonic clock, the same one the absolute sleeps below run on.
Nanos Now() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return Nanos{ts.tv_sec} * kSecond + ts.tv_nsec;
}

// One sleep to an absolute time: a single wake-up, and lateness never adds up.
void SleepUntil(Nanos target) {
  timespec ts{};
  ts.tv_sec = static_cast<time_t>(target / kSecond);
  ts.tv_nsec = static_cast<long>(target % kSecond);
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
  }
}

// False when this machine plainly has no GPU (Linux without a DRM or NVIDIA device node): trying a
// renderer there only brings up a software rasterizer, which costs over 100 ms of start-up.
bool MayHaveGpu() {
#if defined(__linux__)
  for (const char* node : {"/dev/dri", "/dev/nvidiactl"}) {
    if (access(node, F_OK) == 0) return true;
  }
  return false;
#else
  return true;
#endif
}

// True for an OpenGL renderer that draws in the processor. SDL calls every OpenGL renderer
// accelerated, so only the implementation's own name tells.
bool OnSoftwareOpenGl(const SDL_RendererInfo& info) {
  if (std::strncmp(info.name, "opengl", 6) != 0 || SDL_GL_GetCurrentContext() == nullptr) {
    return false;
  }
  using GetString = const GLubyte*(APIENTRY*)(GLenum);
  auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const GLubyte* renderer = get_string != nullptr ? get_string(GL_RENDERER) : nullptr;
  if (renderer == nullptr) return false;
  std::string name(reinterpret_cast<const char*>(renderer));
  std::transform(name.begin(), name.end(), name.begin(),
                 [](char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
  for (const char* soft : {"llvmpipe", "softpipe", "swrast", "software", "gdi generic"}) {
    if (name.find(soft) != std::string::npos) return true;
  }
  return false;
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
  AudioOutput* audio_output() override { return &audio_; }

 private:
  bool StartVideo();
  bool OpenWindow();
  bool ChooseRenderer();
  bool KeepRenderer(const SDL_RendererInfo& info);
  int WindowScale() const;
  void ReadRefreshPeriod();
  void PumpEvents();
  void PumpEventsIfDue(Nanos now);
  void HandleKeyDown(const SDL_KeyboardEvent& key);
  void ToggleFullScreen();
  Nanos NextPresentDue() const;
  bool NeedsPresent() const;
  WindowPalette CurrentPalette(const SDL_PixelFormat* format) const;
  PixelRect TakeChanges(bool everything);
  enum class Shown { kPicture, kNothing, kFailed };
  Shown PresentToRenderer();
  Shown PresentToSurface();
  void Present(Nanos now);
  void PrintStatistics() const;

  // Wall time that show_ms of show time takes at the chosen speed.
  Nanos WallSpan(std::uint64_t show_ms) const {
    return static_cast<Nanos>(static_cast<double>(show_ms) * 1e6 / speed_);
  }
  Nanos DeadlineOf(std::uint64_t show_ms) const { return anchor_ + WallSpan(show_ms); }

  WindowOptions options_;
  double speed_;
  bool video_started_ = false;

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;  // null on the surface path
  SDL_Texture* texture_ = nullptr;
  bool vsync_ = false;
  Nanos refresh_period_ = kSecond / kDefaultRefreshHz;
  Nanos next_pump_ = 0;

  // The window surface painted last (the surface path); another one, or another size, means
  // everything is painted again.
  SDL_Surface* surface_ = nullptr;
  int surface_w_ = 0;
  int surface_h_ = 0;

  // Show time zero on the monotonic clock; set by the first wait.
  bool anchored_ = false;
  Nanos anchor_ = 0;

  // What the window shows (as texture or surface pixels): the indices and palette it came from.
  bool shown_any_ = false;
  std::uint64_t shown_generation_ = 0;
  WindowPalette shown_palette_{};
  std::vector<std::uint8_t> shown_pixels_ = std::vector<std::uint8_t>(kScreenPixels);
  std::vector<std::uint32_t> argb_ = std::vector<std::uint32_t>(kScreenPixels);
  bool repaint_ = false;  // exposed, resized or switched: paint all of it again
  Nanos last_present_ = 0;
  Nanos waiting_since_ = -1;  // when the picture not yet shown was first seen

  // For --window-stats: the wall time of the waits, from the start of the first to the end of the
  // last, against the show time they covered.
  const char* path_name_ = "";
  bool opened_ = false;
  Nanos first_wait_at_ = -1;
  Nanos last_wait_end_ = 0;
  std::uint64_t first_show_ms_ = 0;
  std::uint64_t last_show_ms_ = 0;
  std::uint64_t presents_ = 0;
  std::uint64_t late_presents_ = 0;
  bool statistics_printed_ = false;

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

// Presents through renderer_ from now on.
bool WindowMachine::KeepRenderer(const SDL_RendererInfo& info) {
  texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                               kScreenWidth, kScreenHeight);
  vsync_ = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
  return texture_ != nullptr;
}

// Keeps a renderer when it runs on a GPU; otherwise leaves renderer_ null for the surface path.
// Returns false when neither can be had.
bool WindowMachine::ChooseRenderer() {
  const char* forced = SDL_GetHint(kPresentHint);
  const bool force_surface = forced != nullptr && std::strcmp(forced, "surface") == 0;
  const bool force_renderer = forced != nullptr && std::strcmp(forced, "renderer") == 0;
  SDL_RendererInfo info{};
  if (force_renderer || (!force_surface && MayHaveGpu())) {
    renderer_ =
        SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (renderer_ != nullptr && SDL_GetRendererInfo(renderer_, &info) != 0) info = {};
    const bool on_gpu = (info.flags & SDL_RENDERER_ACCELERATED) != 0 && !OnSoftwareOpenGl(info);
    if (renderer_ != nullptr && (on_gpu || force_renderer)) return KeepRenderer(info);
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
  }
  // The window system's own buffer, not a texture SDL would otherwise put behind the surface.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (surface != nullptr && surface->format->BytesPerPixel == 4) return true;
  // A video driver without a window buffer of its own (Wayland, KMS) or an unusual pixel size:
  // whatever renderer there is.
  renderer_ = SDL_CreateRenderer(window_, -1, 0);
  if (renderer_ == nullptr || SDL_GetRendererInfo(renderer_, &info) != 0) return false;
  return KeepRenderer(info);
}

bool WindowMachine::OpenWindow() {
  int scale = WindowScale();
  // Hidden until the way to it is chosen: an OpenGL renderer tried and dropped recreates it.
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN;
  if (options_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window_ = SDL_CreateWindow(kTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             kScreenWidth * scale, kScreenHeight * scale, flags);
  if (window_ == nullptr) return false;
  SDL_SetWindowMinimumSize(window_, kScreenWidth / 2, kScreenHeight / 2);
  if (!ChooseRenderer()) {
    std::string cause = SDL_GetError();
    CloseScreen();
    SDL_SetError("%s", cause.empty() ? "no way to draw into the window" : cause.c_str());
    return false;
  }
  ReadRefreshPeriod();
  path_name_ = renderer_ != nullptr ? "renderer" : "window surface";
  SDL_ShowWindow(window_);
  // Black until the first frame is due.
  if (renderer_ != nullptr) {
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderPresent(renderer_);
  } else if (SDL_Surface* surface = SDL_GetWindowSurface(window_)) {
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    SDL_UpdateWindowSurface(window_);
  }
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
  shown_any_ = false;
  repaint_ = true;
  surface_ = nullptr;
  last_present_ = 0;
  next_pump_ = 0;
  waiting_since_ = -1;
  opened_ = true;
  return true;
}

void WindowMachine::CloseScreen() {
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  texture_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
  surface_ = nullptr;
}

void WindowMachine::PrintStatistics() const {
  const double played =
      first_wait_at_ >= 0 ? static_cast<double>(last_wait_end_ - first_wait_at_) / 1e9 : 0.0;
  const double show = static_cast<double>(last_show_ms_ - first_show_ms_) / 1e3;
  const double hz = static_cast<double>(kSecond) / static_cast<double>(refresh_period_);
  std::fprintf(stderr,
               "tarvel: window: show time %.3f s in %.3f s of wall time; %llu presents (%.1f per "
               "second) on a %.0f Hz display through the %s, %llu more than %lld ms late\n",
               show, played, static_cast<unsigned long long>(presents_),
               played > 0 ? static_cast<double>(presents_) / played : 0.0, hz, path_name_,
               static_cast<unsigned long long>(late_presents_),
               static_cast<long long>(kLatePresent / kMillisecond));
  std::fflush(stderr);
}

void WindowMachine::Shutdown() {
  if (options_.statistics && opened_ && !statistics_printed_) {
    PrintStatistics();
    statistics_printed_ = true;
  }
  CloseScreen();
  audio_.Close();
  if (video_started_) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    video_started_ = false;
  }
}

void WindowMachine::ReadRefreshPeriod() {
  refresh_period_ = kSecond / kDefaultRefreshHz;
  if (window_ == nullptr) return;
  SDL_DisplayMode mode{};
  int display = SDL_GetWindowDisplayIndex(window_);
  if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0) {
    refresh_period_ = kSecond / mode.refresh_rate;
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
        RequestEnd(1);
        break;
      case SDL_KEYDOWN:
        HandleKeyDown(event.key);
        break;
      case SDL_TEXTINPUT:
        AppendTextStrokes(event.text.text, typed_);
        break;
      case SDL_WINDOWEVENT:
        switch (event.window.event) {
          case SDL_WINDOWEVENT_CLOSE:
            RequestEnd(1);
            break;
          case SDL_WINDOWEVENT_DISPLAY_CHANGED:
            ReadRefreshPeriod();
            repaint_ = true;
            break;
          case SDL_WINDOWEVENT_SIZE_CHANGED:
            surface_ = nullptr;  // SDL hands out a new surface at the new size
            repaint_ = true;
            break;
          case SDL_WINDOWEVENT_EXPOSED:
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
        // The texture's contents are gone: convert everything again.
        shown_any_ = false;
        repaint_ = true;
        break;
      default:
        break;
    }
  }
}

void WindowMachine::PumpEventsIfDue(Nanos now) {
  if (now < next_pump_) return;
  next_pump_ = now + kPumpInterval;
  PumpEvents();
}

bool WindowMachine::NeedsPresent() const {
  if (window_ == nullptr) return false;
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

WindowPalette WindowMachine::CurrentPalette(const SDL_PixelFormat* format) const {
  WindowPalette palette{};
  const ScreenPalette colours = DisplayedPalette();
  for (std::size_t k = 0; k < colours.size(); ++k) {
    const Rgb c = colours[k];
    palette[k] = format != nullptr
                     ? SDL_MapRGB(format, c.r, c.g, c.b)
                     : 0xff000000u | (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b;
  }
  return palette;
}

// The screen rectangle that differs from what the window shows (all of it when everything is to
// be painted), and takes the framebuffer as shown from now on.
PixelRect WindowMachine::TakeChanges(bool everything) {
  const std::uint8_t* pixels = FramePixels();
  PixelRect box = everything ? PixelRect{0, 0, kScreenWidth, kScreenHeight}
                             : ChangedBox(pixels, shown_pixels_.data());
  if (!box.Empty()) {
    const std::size_t begin = std::size_t{static_cast<unsigned>(box.y)} * kScreenWidth;
    const std::size_t end = std::size_t{static_cast<unsigned>(box.y + box.h)} * kScreenWidth;
    std::memcpy(shown_pixels_.data() + begin, pixels + begin, end - begin);
  }
  shown_generation_ = FrameGeneration();
  shown_any_ = true;
  return box;
}

WindowMachine::Shown WindowMachine::PresentToRenderer() {
  const WindowPalette palette = CurrentPalette(nullptr);
  const bool everything = !shown_any_ || palette != shown_palette_;
  const PixelRect box = TakeChanges(everything);
  shown_palette_ = palette;
  if (!box.Empty()) {
    const PixelRect whole{0, 0, kScreenWidth, kScreenHeight};
    constexpr int kPitch = kScreenWidth * static_cast<int>(sizeof(std::uint32_t));
    PaintScreenRect(FramePixels(), palette, whole, box,
                    reinterpret_cast<std::uint8_t*>(argb_.data()), kPitch);
    const SDL_Rect rect{box.x, box.y, box.w, box.h};
    SDL_UpdateTexture(texture_, &rect,
                      argb_.data() + std::size_t{static_cast<unsigned>(box.y)} * kScreenWidth +
                          static_cast<unsigned>(box.x),
                      kPitch);
  } else if (!repaint_) {
    return Shown::kNothing;
  }
  int out_w = 0;
  int out_h = 0;
  SDL_GetRendererOutputSize(renderer_, &out_w, &out_h);
  const PixelRect place = PlaceScreen(out_w, out_h);
  const SDL_Rect dest{place.x, place.y, place.w, place.h};
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, texture_, nullptr, &dest);
  SDL_RenderPresent(renderer_);
  return Shown::kPicture;
}

WindowMachine::Shown WindowMachine::PresentToSurface() {
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (surface == nullptr || surface->format->BytesPerPixel != 4) return Shown::kFailed;
  const bool fresh = surface != surface_ || surface->w != surface_w_ || surface->h != surface_h_;
  const WindowPalette palette = CurrentPalette(surface->format);
  const bool everything = fresh || repaint_ || !shown_any_ || palette != shown_palette_;
  const PixelRect box = TakeChanges(everything);
  shown_palette_ = palette;
  if (box.Empty()) return Shown::kNothing;

  const PixelRect place = PlaceScreen(surface->w, surface->h);
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return Shown::kFailed;
  auto* pixels = static_cast<std::uint8_t*>(surface->pixels);
  if (everything) SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
  PaintScreenRect(FramePixels(), palette, place, box, pixels, surface->pitch);
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);

  const PixelRect t =
      everything ? PixelRect{0, 0, surface->w, surface->h} : TargetRectOf(place, box);
  if (t.Empty()) return Shown::kNothing;
  const SDL_Rect rect{t.x, t.y, t.w, t.h};
  if (SDL_UpdateWindowSurfaceRects(window_, &rect, 1) != 0) return Shown::kFailed;
  surface_ = surface;
  surface_w_ = surface->w;
  surface_h_ = surface->h;
  return Shown::kPicture;
}

void WindowMachine::Present(Nanos now) {
  const Nanos due = std::max(NextPresentDue(), waiting_since_ >= 0 ? waiting_since_ : now);
  const Shown shown = renderer_ != nullptr ? PresentToRenderer() : PresentToSurface();
  waiting_since_ = -1;
  repaint_ = false;
  switch (shown) {
    case Shown::kNothing:  // the picture came back to what the window shows
      return;
    case Shown::kFailed:
      // No surface to paint (resized behind our back, or the window system refused): everything
      // is painted afresh at the next refresh.
      surface_ = nullptr;
      repaint_ = true;
      last_present_ = Now();
      return;
    case Shown::kPicture:
      if (now - due > kLatePresent) ++late_presents_;
      ++presents_;
      last_present_ = Now();
      return;
  }
}

void WindowMachine::Wait(std::uint64_t begin_ms, std::uint64_t end_ms) {
  Nanos now = Now();
  if (!anchored_) {
    anchor_ = now - WallSpan(begin_ms);
    anchored_ = true;
    first_wait_at_ = now;
    first_show_ms_ = begin_ms;
  }
  Nanos deadline = DeadlineOf(end_ms);
  if (now - deadline > kStallLimit) {
    anchor_ += now - deadline;
    deadline = now;
  }
  for (;;) {
    PumpEventsIfDue(now);
    if (EndRequested() != 0) return;
    // The picture at a refresh is the framebuffer as it stands in this wait; once shown, the same
    // picture is not converted or presented again.
    bool pending = NeedsPresent();
    if (pending) {
      if (waiting_since_ < 0) waiting_since_ = now;
      if (now >= NextPresentDue()) {
        Present(now);
        now = Now();
        pending = NeedsPresent();
      }
    }
    if (now >= deadline) {
      last_wait_end_ = now;
      last_show_ms_ = end_ms;
      return;
    }
    Nanos wake = std::min(deadline, next_pump_);
    if (pending) wake = std::min(wake, NextPresentDue());
    SleepUntil(wake);
    now = Now();
  }
}

void WindowMachine::TakeKeys(std::vector<KeyStroke>& keys) {
  // The show asks after every wait; the events are looked at only when due, which keeps a key's
  // delay under the pump interval without a look per call.
  PumpEventsIfDue(Now());
  keys.insert(keys.end(), typed_.begin(), typed_.end());
  typed_.clear();
}

}  // namespace

std::unique_ptr<Machine> MakeWindowMachine(const WindowOptions& options) {
  return std::make_unique<WindowMachine>(options);
}

}  // namespace tarvel
