// The two presenters: they show the framebuffer in the window, scaled by a whole factor with
// nearest pixels and centred with black borders (shrunk to fit a window smaller than the
// screen), and convert only what changed since the last present. Depends on SDL2 video, the
// framebuffer and palette of the graphics services, and display/scaling.h.
//
// - renderer: the changed rectangle is converted through the displayed palette into a streaming
//   texture, which the GPU scales into the window.
// - surface: the changed rectangle is converted and scaled straight into the window's surface,
//   and only that rectangle goes to the window system.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "display/scaling.h"
#include "machines/window/display_choice.h"

namespace tarvel {

class Presenter {
 public:
  enum class Shown {
    kPicture,  // the window shows the framebuffer anew
    kNothing,  // the framebuffer came back to what the window shows: nothing presented
    kFailed,   // nothing to paint into; everything is painted afresh next time
  };

  explicit Presenter(SDL_Window* window) : window_(window) {}
  virtual ~Presenter() = default;
  Presenter(const Presenter&) = delete;
  Presenter& operator=(const Presenter&) = delete;

  // True when the window does not show the framebuffer as it stands, or asks to be painted
  // again. Never while it is minimized or hidden: some drivers block a vsynced present for as
  // long as the window cannot be seen.
  bool NeedsPresent() const;
  // Shows the framebuffer as it stands, through the displayed palette. Once shown, the same
  // picture is not converted or presented again.
  Shown Present();

  // Paint all of the window again at the next present (exposed, restored, switched).
  void Repaint() { repaint_ = true; }
  // The window changed size.
  virtual void Resized() { repaint_ = true; }
  // What the window holds is gone: convert everything again.
  void ContentsLost() {
    shown_any_ = false;
    repaint_ = true;
  }

 protected:
  virtual Shown Paint() = 0;

  // The displayed palette as pixels of format (ARGB8888 when null).
  static WindowPalette CurrentPalette(const SDL_PixelFormat* format);
  // The screen rectangle that differs from what the window shows (all of it when everything is
  // to be painted); the framebuffer counts as shown from now on.
  PixelRect TakeChanges(bool everything);

  SDL_Window* const window_;
  bool repaint_ = true;  // all of the window is to be painted again
  bool shown_any_ = false;
  WindowPalette shown_palette_{};  // the palette of the pixels the window shows

 private:
  std::uint64_t shown_generation_ = 0;
  std::vector<std::uint8_t> shown_pixels_ = std::vector<std::uint8_t>(kScreenPixels);
};

// The renderer presenter for a display with a renderer, the surface presenter otherwise.
std::unique_ptr<Presenter> MakePresenter(const Display& display);

}  // namespace tarvel
