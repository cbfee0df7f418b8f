// Opening the show's window and choosing between the renderer and the window-surface path. Depends
// on SDL2 video, SDL's OpenGL header (to name the OpenGL implementation) and, on Linux, the device
// nodes of GPUs.
#include "machines/window/display_choice.h"

#include <SDL_opengl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "machines/window/window_icon.h"
#include "platform/graphics/graphics.h"

namespace tarvel {
namespace {

// Room for the title bar and frame when choosing the window size.
constexpr int kDecorationWidth = 16;
constexpr int kDecorationHeight = 64;
constexpr const char* kPresentHint = "TARVEL_PRESENT";
constexpr const char* kTitle = "Tarvel kesmorinda";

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

// The scale asked for, or the largest whole factor whose window fits the desktop's usable area.
// A window never opens larger than that area: a larger --scale is clamped, with one line.
int WindowScale(const WindowOptions& options) {
  SDL_Rect usable{0, 0, kScreenWidth, kScreenHeight};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0 && SDL_GetDisplayBounds(0, &usable) != 0) {
    return options.scale > 0 ? options.scale : 1;
  }
  const int fits = std::max(1, std::min((usable.w - kDecorationWidth) / kScreenWidth,
                                        (usable.h - kDecorationHeight) / kScreenHeight));
  if (options.scale <= 0) return fits;
  if (options.fullscreen || options.scale <= fits) return options.scale;
  std::fprintf(stderr,
               "tarvel: --scale %d does not fit the desktop (%dx%d usable); using --scale %d\n",
               options.scale, usable.w, usable.h, fits);
  std::fflush(stderr);
  return fits;
}

// The place when its middle is on one of the displays (they may have changed since it was kept).
std::optional<WindowPlace> OnADisplay(const std::optional<WindowPlace>& place) {
  if (!place) return std::nullopt;
  const SDL_Point middle{place->x + place->w / 2, place->y + place->h / 2};
  for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
    SDL_Rect bounds{};
    if (SDL_GetDisplayBounds(i, &bounds) == 0 && SDL_PointInRect(&middle, &bounds)) return place;
  }
  return std::nullopt;
}

// Presents through sdl.renderer from now on.
bool KeepRenderer(const SDL_RendererInfo& info, SdlWindow& sdl) {
  sdl.texture = SDL_CreateTexture(sdl.renderer, SDL_PIXELFORMAT_ARGB8888,
                                  SDL_TEXTUREACCESS_STREAMING, kScreenWidth, kScreenHeight);
  sdl.vsync = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
  return sdl.texture != nullptr;
}

// Keeps a renderer when it runs on a GPU; otherwise leaves sdl.renderer null for the surface
// path. Returns false when neither can be had.
bool ChooseRenderer(SdlWindow& sdl) {
  const char* forced = SDL_GetHint(kPresentHint);
  const bool force_surface = forced != nullptr && std::strcmp(forced, "surface") == 0;
  const bool force_renderer = forced != nullptr && std::strcmp(forced, "renderer") == 0;
  SDL_RendererInfo info{};
  if (force_renderer || (!force_surface && MayHaveGpu())) {
    sdl.renderer =
        SDL_CreateRenderer(sdl.window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (sdl.renderer == nullptr) sdl.renderer = SDL_CreateRenderer(sdl.window, -1, 0);
    if (sdl.renderer != nullptr && SDL_GetRendererInfo(sdl.renderer, &info) != 0) {
      info = {};
    }
    const bool on_gpu = (info.flags & SDL_RENDERER_ACCELERATED) != 0 && !OnSoftwareOpenGl(info);
    if (sdl.renderer != nullptr && (on_gpu || force_renderer)) {
      return KeepRenderer(info, sdl);
    }
    if (sdl.renderer != nullptr) SDL_DestroyRenderer(sdl.renderer);
    sdl.renderer = nullptr;
  }
  // The window system's own buffer, not a texture SDL would otherwise put behind the surface.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_Surface* surface = SDL_GetWindowSurface(sdl.window);
  if (surface != nullptr && surface->format->BytesPerPixel == 4) return true;
  // A video driver without a window buffer of its own (Wayland, KMS) or an unusual pixel size:
  // whatever renderer there is.
  sdl.renderer = SDL_CreateRenderer(sdl.window, -1, 0);
  if (sdl.renderer == nullptr || SDL_GetRendererInfo(sdl.renderer, &info) != 0) {
    return false;
  }
  return KeepRenderer(info, sdl);
}

}  // namespace

bool OpenSdlWindow(const WindowOptions& options, SdlWindow& sdl) {
  sdl = SdlWindow{};
  int scale = WindowScale(options);
  // Hidden until the way to it is chosen: an OpenGL renderer tried and dropped recreates it.
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN;
  if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  // The last run's place, unless the options choose the size: the scale's size is still the one
  // the window "opened with" (whole factors), so a place of another size fills.
  const std::optional<WindowPlace> place = options.scale == 0 && !options.fullscreen
                                               ? OnADisplay(options.settings.window)
                                               : std::nullopt;
  if (place && place->fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  sdl.window = place ? SDL_CreateWindow(kTitle, place->x, place->y, place->w, place->h, flags)
                     : SDL_CreateWindow(kTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        kScreenWidth * scale, kScreenHeight * scale, flags);
  if (sdl.window == nullptr) return false;
  SetWindowIcon(sdl.window);
  sdl.opened_w = kScreenWidth * scale;
  sdl.opened_h = kScreenHeight * scale;
  SDL_SetWindowMinimumSize(sdl.window, kScreenWidth / 2, kScreenHeight / 2);
  if (!ChooseRenderer(sdl)) {
    std::string cause = SDL_GetError();
    CloseSdlWindow(sdl);
    SDL_SetError("%s", cause.empty() ? "no way to draw into the window" : cause.c_str());
    return false;
  }
  sdl.refresh_period = RefreshPeriodOf(sdl.window);
  SDL_ShowWindow(sdl.window);
  // Nothing is painted here: the first present paints the whole window, black borders and all,
  // and the show's first wait makes it a moment later. A black present before it cost 3.5 ms of
  // the start (the whole window through the X server), up to a refresh with vsync, and showed for
  // less than a millisecond.
  SDL_StartTextInput();
  if ((flags & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) SDL_ShowCursor(SDL_DISABLE);
  return true;
}

void CloseSdlWindow(SdlWindow& sdl) {
  if (sdl.texture != nullptr) SDL_DestroyTexture(sdl.texture);
  if (sdl.renderer != nullptr) SDL_DestroyRenderer(sdl.renderer);
  if (sdl.window != nullptr) SDL_DestroyWindow(sdl.window);
  sdl = SdlWindow{};
}

Nanos RefreshPeriodOf(SDL_Window* window) {
  if (window == nullptr) return kDefaultRefreshPeriod;
  SDL_DisplayMode mode{};
  int display = SDL_GetWindowDisplayIndex(window);
  if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0) {
    return kSecond / mode.refresh_rate;
  }
  return kDefaultRefreshPeriod;
}

}  // namespace tarvel
