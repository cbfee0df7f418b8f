// The renderer and window-surface presenters, and what they share: the palette in window pixels
// and the rectangle changed since the last present. Depends on SDL2 video, the graphics services'
// framebuffer and display/scaling.h.
#include "machines/window/presenters.h"

#include <cstring>

#include "platform/graphics/graphics.h"

namespace tarvel {
namespace {

class RendererPresenter final : public Presenter {
 public:
  RendererPresenter(SDL_Window* window, SDL_Renderer* renderer, SDL_Texture* texture)
      : Presenter(window), renderer_(renderer), texture_(texture) {}

 private:
  Shown Paint() override;

  SDL_Renderer* const renderer_;
  SDL_Texture* const texture_;
  std::vector<std::uint32_t> argb_ = std::vector<std::uint32_t>(kScreenPixels);
};

class SurfacePresenter final : public Presenter {
 public:
  explicit SurfacePresenter(SDL_Window* window) : Presenter(window) {}

  void Resized() override {
    surface_ = nullptr;  // SDL hands out a new surface at the new size
    Presenter::Resized();
  }

 private:
  Shown Paint() override;
  Shown PaintSurface();

  // The window surface painted last; another one, or another size, means everything is painted
  // again.
  SDL_Surface* surface_ = nullptr;
  int surface_w_ = 0;
  int surface_h_ = 0;
};

Presenter::Shown RendererPresenter::Paint() {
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

Presenter::Shown SurfacePresenter::Paint() {
  const Shown shown = PaintSurface();
  // No surface to paint (resized behind our back, or the window system refused): the next one
  // is painted whole.
  if (shown == Shown::kFailed) surface_ = nullptr;
  return shown;
}

Presenter::Shown SurfacePresenter::PaintSurface() {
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

}  // namespace

bool Presenter::NeedsPresent() const {
  if ((SDL_GetWindowFlags(window_) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) != 0) return false;
  return repaint_ || !shown_any_ || shown_generation_ != FrameGeneration();
}

Presenter::Shown Presenter::Present() {
  const Shown shown = Paint();
  repaint_ = shown == Shown::kFailed;
  return shown;
}

WindowPalette Presenter::CurrentPalette(const SDL_PixelFormat* format) {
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

PixelRect Presenter::TakeChanges(bool everything) {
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

std::unique_ptr<Presenter> MakePresenter(const Display& display) {
  if (display.renderer != nullptr) {
    return std::make_unique<RendererPresenter>(display.window, display.renderer, display.texture);
  }
  return std::make_unique<SurfacePresenter>(display.window);
}

}  // namespace tarvel
