// The renderer and window-surface presenters, and what they share: where a window pixel's
// channels sit and the rectangle changed since the last present. Depends on SDL2 video and
// display/.
#include "machines/window/presenters.h"

#include <cstring>

#include "platform/graphics/graphics.h"

namespace tarvel {
namespace {

constexpr int kArgbPitch = kScreenWidth * static_cast<int>(sizeof(std::uint32_t));

// Keeps the converted picture in textures, so a change of the display alone renders again without
// converting pixels. The renderer and texture_ are borrowed; scaled_ and the display's textures
// are its own and are destroyed with it, which has to happen while the renderer still exists.
class RendererPresenter final : public Presenter {
 public:
  RendererPresenter(SDL_Window* window, SDL_Renderer* renderer, SDL_Texture* texture)
      : Presenter(window), renderer_(renderer), texture_(texture) {}
  ~RendererPresenter() override {
    if (scaled_ != nullptr) SDL_DestroyTexture(scaled_);
    DropOsdTextures();
  }

 private:
  Shown Paint(const ShownPicture& picture, Fit fit) override;
  // The filtered picture: the changed part scaled into scaled_pixels_ and the texture.
  bool UpdateScaled(const std::uint8_t* picture, const Placement& place, const PixelRect& box,
                    bool everything);

  // Copies the display's images over what is rendered, through textures of their own.
  void RenderOsd(const Placement& place);
  void DropOsdTextures();

  SDL_Renderer* const renderer_;
  SDL_Texture* const texture_;              // 640x480, for whole factors
  std::vector<SDL_Texture*> osd_textures_;  // one an image, for the images drawn last
  std::uint64_t textured_osd_ = 0;          // the drawing they hold (osd_drawings_)
  // The whole picture as ARGB at 1x; a present rewrites the changed box here and uploads that
  // part.
  std::vector<std::uint32_t> argb_ = std::vector<std::uint32_t>(kScreenPixels);
  SDL_Texture* scaled_ = nullptr;  // the picture's size, for the filters
  int scaled_w_ = 0;
  int scaled_h_ = 0;
  // The pixels behind scaled_, kept between presents so that a partial update has a buffer of full
  // rows to paint into.
  std::vector<std::uint32_t> scaled_pixels_;
};

// Paints straight into the window's surface, where picture and display share the same pixels. It
// therefore paints the picture whole while the display is visible, and works on the changed box
// otherwise.
class SurfacePresenter final : public Presenter {
 public:
  explicit SurfacePresenter(SDL_Window* window) : Presenter(window) {}

  void Resized() override {
    surface_ = nullptr;  // SDL hands out a new surface at the new size
    Presenter::Resized();
  }

 private:
  Shown Paint(const ShownPicture& picture, Fit fit) override;
  Shown PaintSurface(const ShownPicture& picture, Fit fit);

  // The window surface painted last; another one, or another size, means everything is painted
  // again.
  SDL_Surface* surface_ = nullptr;
  // The size is kept beside the pointer because a new surface may come at the old one's address.
  int surface_w_ = 0;
  int surface_h_ = 0;
};

// box is in screen coordinates and is turned into the part of the texture it touches. A texture of
// another size is replaced, and everything is then painted, whatever box says.
bool RendererPresenter::UpdateScaled(const std::uint8_t* picture, const Placement& place,
                                     const PixelRect& box, bool everything) {
  const int w = place.rect.w;
  const int h = place.rect.h;
  if (scaled_ == nullptr || w != scaled_w_ || h != scaled_h_) {
    if (scaled_ != nullptr) SDL_DestroyTexture(scaled_);
    scaled_ =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h);
    if (scaled_ == nullptr) return false;
    scaled_w_ = w;
    scaled_h_ = h;
    scaled_pixels_.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
    // The new texture holds nothing of the picture yet, so the changed box alone would leave the
    // rest of it undefined.
    everything = true;
  }
  // The scaler paints in target coordinates; here the target is the texture itself.
  Placement local = place;
  // Paint adds the picture's place in the window later, through the destination rectangle; leaving
  // it in here would offset the picture twice.
  local.rect.x = 0;
  local.rect.y = 0;
  scaler_.Configure(local);
  const PixelRect source = everything ? PixelRect{0, 0, kScreenWidth, kScreenHeight} : box;
  const PixelRect t = scaler_.TargetRectOf(source);
  if (t.Empty()) return true;
  const int pitch = w * static_cast<int>(sizeof(std::uint32_t));
  // The null format stands for ARGB8888, the format scaled_ was created with.
  scaler_.Paint(picture, PaletteWithoutBackground(), source,
                reinterpret_cast<std::uint8_t*>(scaled_pixels_.data()), pitch, LayoutOf(nullptr));
  const SDL_Rect rect{t.x, t.y, t.w, t.h};
  // The pointer goes to the first changed pixel while the pitch stays that of a full row: with w
  // 800 and t at (5, 10) it starts 8005 pixels in.
  SDL_UpdateTexture(scaled_, &rect,
                    scaled_pixels_.data() +
                        static_cast<std::size_t>(t.y) * static_cast<std::size_t>(w) +
                        static_cast<std::size_t>(t.x),
                    pitch);
  return true;
}

Presenter::Shown RendererPresenter::Paint(const ShownPicture& picture, Fit fit) {
  int out_w = 0;
  int out_h = 0;
  SDL_GetRendererOutputSize(renderer_, &out_w, &out_h);
  const Placement place = PlacePicture(out_w, out_h, fit);
  // Has to be compared before shown_place_ is overwritten below.
  const bool moved = !(place == shown_place_);
  const bool everything = !shown_any_ || moved;
  const PixelRect box = TakeChanges(picture, everything);
  shown_place_ = place;
  // An empty box isn't enough to stop: an exposed window or a changed display needs a new frame
  // even though the picture is the same.
  if (box.Empty() && !repaint_ && !OsdChanged()) return Shown::kNothing;
  const bool filtered = place.filter != Filter::kNearest;
  if (!box.Empty()) {
    if (filtered) {
      if (!UpdateScaled(picture.pixels, place, box, everything)) return Shown::kFailed;
    } else {
      const PixelRect whole{0, 0, kScreenWidth, kScreenHeight};
      // whole is both the screen's size and the target, so this converts colours at 1x and leaves
      // the scaling to the renderer.
      PaintScreenRect(picture.pixels, PackPalette(PaletteWithoutBackground(), LayoutOf(nullptr)),
                      whole, box, reinterpret_cast<std::uint8_t*>(argb_.data()), kArgbPitch);
      const SDL_Rect rect{box.x, box.y, box.w, box.h};
      SDL_UpdateTexture(texture_, &rect,
                        argb_.data() + std::size_t{static_cast<unsigned>(box.y)} * kScreenWidth +
                            static_cast<unsigned>(box.x),
                        kArgbPitch);
    }
  }
  const SDL_Rect dest{place.rect.x, place.rect.y, place.rect.w, place.rect.h};
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  // A presented back buffer can't be relied on to keep its contents, so the frame is built anew:
  // black for the borders, then the picture, then the display.
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, filtered ? scaled_ : texture_, nullptr, &dest);
  RenderOsd(place);
  SDL_RenderPresent(renderer_);
  return Shown::kPicture;
}

// Zero marks that no drawing is held; osd_drawings_ is already 1 after the first drawing, so the
// two can't match by accident.
void RendererPresenter::DropOsdTextures() {
  for (SDL_Texture* t : osd_textures_) SDL_DestroyTexture(t);
  osd_textures_.clear();
  textured_osd_ = 0;
}

void RendererPresenter::RenderOsd(const Placement& place) {
  // Comes before osd_drawings_ is read below, since this call may draw afresh and raise it.
  const std::vector<OsdImage>& images = OsdImages(place);
  // Recorded even when there are no images, so that a display just hidden stops counting as
  // changed.
  painted_osd_ = osd_ != nullptr ? osd_->serial : 0;
  if (images.empty()) {
    DropOsdTextures();
    return;
  }
  if (textured_osd_ != osd_drawings_) {
    DropOsdTextures();
    for (const OsdImage& image : images) {
      SDL_Texture* t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                         SDL_TEXTUREACCESS_STATIC, image.at.w, image.at.h);
      if (t == nullptr) continue;
      // Blends with the straight alpha that OsdImage holds, the same mix BlendOsdImage makes in
      // the processor.
      SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
      SDL_UpdateTexture(t, nullptr, image.argb.data(),
                        image.at.w * static_cast<int>(sizeof(std::uint32_t)));
      osd_textures_.push_back(t);
    }
    textured_osd_ = osd_drawings_;
  }
  for (std::size_t i = 0; i < osd_textures_.size() && i < images.size(); ++i) {
    const SDL_Rect at{images[i].at.x, images[i].at.y, images[i].at.w, images[i].at.h};
    SDL_RenderCopy(renderer_, osd_textures_[i], nullptr, &at);
  }
}

// PaintSurface can fail after TakeChanges has already counted the picture as shown. Forgetting the
// surface makes the next call see a fresh one, so those changes aren't lost.
Presenter::Shown SurfacePresenter::Paint(const ShownPicture& picture, Fit fit) {
  const Shown shown = PaintSurface(picture, fit);
  // No surface to paint (resized behind our back, or the window system refused): the next one
  // is painted whole.
  if (shown == Shown::kFailed) surface_ = nullptr;
  return shown;
}

Presenter::Shown SurfacePresenter::PaintSurface(const ShownPicture& picture, Fit fit) {
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  // The painting and the blending below write 32-bit pixels, so a surface of another depth is
  // refused.
  if (surface == nullptr || surface->format->BytesPerPixel != 4) return Shown::kFailed;
  const Placement place = PlacePicture(surface->w, surface->h, fit);
  const bool fresh = surface != surface_ || surface->w != surface_w_ || surface->h != surface_h_ ||
                     !(place == shown_place_);
  // The display's images lie over the picture's pixels: while there are any, or once they go,
  // the whole picture is painted again under them.
  const bool everything = fresh || repaint_ || !shown_any_ || OsdVisible() || OsdChanged();
  // With everything set the box is the full screen, so the return below is taken just for a
  // partial paint that found no difference.
  const PixelRect box = TakeChanges(picture, everything);
  shown_place_ = place;
  if (box.Empty()) return Shown::kNothing;

  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return Shown::kFailed;
  auto* pixels = static_cast<std::uint8_t*>(surface->pixels);
  // Blackens the borders and wipes a display that has gone. A partial paint must skip this,
  // because the pixels outside its box are still in use.
  if (everything) SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
  PixelRect t;
  if (place.filter == Filter::kNearest) {
    PaintScreenRect(picture.pixels,
                    PackPalette(PaletteWithoutBackground(), LayoutOf(surface->format)), place.rect,
                    box, pixels, surface->pitch);
    t = TargetRectOf(place.rect, box);
  } else {
    // Unlike in UpdateScaled, the target is the window itself, so the place keeps its offset.
    scaler_.Configure(place);
    scaler_.Paint(picture.pixels, PaletteWithoutBackground(), box, pixels, surface->pitch,
                  LayoutOf(surface->format));
    t = scaler_.TargetRectOf(box);
  }
  // Images exist only while the display is visible, and then the picture was repainted above.
  // Blending again over old output would darken it: the shade takes white to 79, and a second time
  // to 24.
  for (const OsdImage& image : OsdImages(place)) {
    BlendOsdImage(image, pixels, surface->pitch, surface->w, surface->h, LayoutOf(surface->format));
  }
  painted_osd_ = osd_ != nullptr ? osd_->serial : 0;
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);

  // The borders and the display can lie outside the picture's rectangle, so a whole paint sends
  // the full surface.
  if (everything) t = PixelRect{0, 0, surface->w, surface->h};
  if (t.Empty()) return Shown::kNothing;
  const SDL_Rect rect{t.x, t.y, t.w, t.h};
  if (SDL_UpdateWindowSurfaceRects(window_, &rect, 1) != 0) return Shown::kFailed;
  // Remembered only once the window system took the pixels; until then the surface still compares
  // as fresh.
  surface_ = surface;
  surface_w_ = surface->w;
  surface_h_ = surface->h;
  return Shown::kPicture;
}

}  // namespace

// A cheap test by serials, without looking at pixels. A new picture serial may still end in
// kNothing, when Paint finds the same pixels in it.
bool Presenter::NeedsPresent(const ShownPicture& picture) const {
  if (picture.pixels == nullptr) return false;
  if ((SDL_GetWindowFlags(window_) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) != 0) return false;
  return repaint_ || !shown_any_ || shown_serial_ != picture.serial || OsdChanged();
}

// Caches the images by the view's serial and the place, as their size and position follow the
// picture's rectangle. The reference is to a member that the next call may change.
const std::vector<OsdImage>& Presenter::OsdImages(const Placement& place) {
  if (!OsdVisible()) {
    osd_images_.clear();
    // Forgets the serial with the images, so a view shown again under a non-zero serial is drawn
    // anew.
    drawn_osd_ = 0;
    return osd_images_;
  }
  if (drawn_osd_ != osd_->serial || !(drawn_osd_place_ == place)) {
    osd_images_ = DrawOsd(*osd_, place.rect);
    drawn_osd_ = osd_->serial;
    drawn_osd_place_ = place;
    // Tells RendererPresenter that its textures are stale. The view's serial wouldn't do: a resize
    // draws new images under the same serial.
    ++osd_drawings_;
  }
  return osd_images_;
}

// The serial is recorded before painting, even if that fails; repaint_ then stays set, which keeps
// NeedsPresent asking for another try.
Presenter::Shown Presenter::Present(const ShownPicture& picture, Fit fit) {
  shown_serial_ = picture.serial;
  const Shown shown = Paint(picture, fit);
  repaint_ = shown == Shown::kFailed;
  return shown;
}

PixelLayout Presenter::LayoutOf(const SDL_PixelFormat* format) {
  if (format == nullptr) return PixelLayout{};
  // Where SDL_MapRGB puts the channels of a pixel of this format.
  return PixelLayout{format->Rshift, format->Gshift, format->Bshift, format->Amask,
                     format->Rloss,  format->Gloss,  format->Bloss};
}

// Call it once a present, as it moves the record of what is shown on to this picture. Whole rows
// are copied, though the box may be narrower: a box at y 10 of height 3 copies pixels 6400 to
// 8319. The row keys are taken over even when the box is empty, so rows with new keys but equal
// pixels needn't be compared next time.
PixelRect Presenter::TakeChanges(const ShownPicture& picture, bool everything) {
  const std::uint8_t* pixels = picture.pixels;
  PixelRect box = everything
                      ? PixelRect{0, 0, kScreenWidth, kScreenHeight}
                      : ChangedBox(pixels, shown_pixels_.data(), picture.rows, shown_rows_.data());
  if (!box.Empty()) {
    const std::size_t begin = std::size_t{static_cast<unsigned>(box.y)} * kScreenWidth;
    const std::size_t end = std::size_t{static_cast<unsigned>(box.y + box.h)} * kScreenWidth;
    std::memcpy(shown_pixels_.data() + begin, pixels + begin, end - begin);
  }
  // Every row shown now holds what the picture's row holds.
  std::copy_n(picture.rows, kScreenHeight, shown_rows_.begin());
  shown_any_ = true;
  return box;
}

// The presenter borrows the window, renderer and texture from sdl and destroys none of them, so
// they must outlive it.
std::unique_ptr<Presenter> MakePresenter(const SdlWindow& sdl) {
  if (sdl.renderer != nullptr) {
    return std::make_unique<RendererPresenter>(sdl.window, sdl.renderer, sdl.texture);
  }
  return std::make_unique<SurfacePresenter>(sdl.window);
}

}  // namespace tarvel
