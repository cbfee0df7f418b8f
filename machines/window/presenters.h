// The two presenters: they show a picture (displayed indices, display/shown_screen.h) in the
// window, placed and filtered for the window's size (display/placement.h: whole factors with
// nearest pixels, the sharp fill, the area filter below 1x), and convert only what changed since
// the last present. Depends on SDL2 video and display/.
//
// - renderer: at a whole factor the changed rectangle goes through the palette into a 640x480
//   streaming texture that the GPU scales with nearest pixels; filtered, the changed part is
//   scaled in the processor into a texture of the picture's size, copied 1:1.
// - surface: the changed rectangle is converted and scaled straight into the window's surface,
//   and only that rectangle goes to the window system.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "display/filtered_scaling.h"
#include "display/placement.h"
#include "display/scaling.h"
#include "display/shown_screen.h"
#include "machines/window/display_choice.h"
#include "machines/window/osd.h"

namespace tarvel {

class Presenter {
 public:
  enum class Shown {
    kPicture,  // the window shows the picture anew
    kNothing,  // the picture is the one the window shows: nothing presented
    kFailed,   // nothing to paint into; everything is painted afresh next time
  };

  explicit Presenter(SDL_Window* window) : window_(window) {}
  virtual ~Presenter() = default;
  Presenter(const Presenter&) = delete;
  Presenter& operator=(const Presenter&) = delete;

  // True when the window does not show picture, or asks to be painted again. Never while it is
  // minimized or hidden (some drivers block a vsynced present for as long as the window cannot
  // be seen), nor before there is a picture.
  bool NeedsPresent(const ShownPicture& picture) const;
  // Shows picture, placed for fit. Once shown, the same picture is not converted or presented
  // again.
  Shown Present(const ShownPicture& picture, Fit fit);

  // The on-screen display to lay over the picture from now on (the machine's, which outlives
  // this); null for none. A new serial of it asks for a present.
  void ShowOsd(const OsdView* osd) { osd_ = osd; }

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
  virtual Shown Paint(const ShownPicture& picture, Fit fit) = 0;

  // Where the channels of a pixel of format sit (ARGB8888 when null), for the one packing.
  static PixelLayout LayoutOf(const SDL_PixelFormat* format);
  // The screen rectangle that differs from what the window shows (all of it when everything is
  // to be painted); picture counts as shown from now on. Rows whose keys are those of the rows
  // shown are not compared.
  PixelRect TakeChanges(const ShownPicture& picture, bool everything);

  // The display's images for the picture at place: drawn afresh only when the view or the place
  // changed. Empty when nothing is shown.
  const std::vector<OsdImage>& OsdImages(const Placement& place);
  // Whether the display differs from the one last painted (shown or taken away).
  bool OsdChanged() const { return (osd_ != nullptr ? osd_->serial : 0) != painted_osd_; }
  bool OsdVisible() const { return osd_ != nullptr && osd_->Visible(); }

  SDL_Window* const window_;
  const OsdView* osd_ = nullptr;
  std::uint64_t painted_osd_ = 0;   // the serial of the display last painted
  std::uint64_t osd_drawings_ = 0;  // how many times OsdImages drew them afresh
  bool repaint_ = true;             // all of the window is to be painted again
  bool shown_any_ = false;
  Placement shown_place_{};  // where the pixels the window shows were placed
  FilteredScaler scaler_;

 private:
  std::uint64_t shown_serial_ = 0;
  std::vector<OsdImage> osd_images_;
  std::uint64_t drawn_osd_ = 0;
  Placement drawn_osd_place_{};
  std::vector<std::uint8_t> shown_pixels_ = std::vector<std::uint8_t>(kScreenPixels);
  // The keys of the rows shown (kNotDrawn: not known).
  std::vector<std::uint64_t> shown_rows_ =
      std::vector<std::uint64_t>(kScreenHeight, ComposedScreen::kNotDrawn);
};

// The renderer presenter for a window with a renderer, the surface presenter otherwise.
std::unique_ptr<Presenter> MakePresenter(const SdlWindow& sdl);

}  // namespace tarvel
