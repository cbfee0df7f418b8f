// The final text screen shown in the window until a key, a click or its time is up.
#include "machines/window/text_screen_window.h"

#include <SDL.h>

#include <algorithm>
#include <vector>

#include "display/scan_composer.h"
#include "machines/window/presenters.h"
#include "platform/graphics/graphics.h"
#include "platform/runtime/run.h"

namespace tarvel {
namespace {

// Text mode's cursor blinks every 16 refreshes of its 70 Hz.
constexpr Nanos kBlink = 16 * kSecond / 70;
// The longest wait for an event: an end signal does not wake SDL's wait, so it is looked for
// this often.
constexpr Nanos kLookForSignals = 50 * kMillisecond;

// Whether event ends the text screen: a key, a mouse button, the window's close.
bool Ends(const SDL_Event& event) {
  return event.type == SDL_KEYDOWN || event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_QUIT ||
         (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE);
}

}  // namespace

void ShowTextScreen(const SdlWindow& sdl, const TextModeScreen& screen, Nanos how_long,
                    Nanos (*now)(), const std::function<Fit()>& fit) {
  if (sdl.window == nullptr) return;
  SDL_ShowWindow(sdl.window);
  SDL_RaiseWindow(sdl.window);
  const std::unique_ptr<Presenter> presenter = MakePresenter(sdl);
  std::vector<std::uint8_t> pixels(kScreenPixels);
  // Rows of no known key: the presenter compares their pixels.
  const std::vector<std::uint64_t> rows(kScreenHeight, ComposedScreen::kNotDrawn);
  const Nanos start = now();
  const Nanos end = start + how_long;
  bool cursor_on = false;  // on at the first drawing
  std::uint64_t serial = 0;
  Nanos next_blink = start;
  for (Nanos t = start; t < end && EndRequested() == 0; t = now()) {
    if (t >= next_blink) {
      cursor_on = !cursor_on;
      DrawTextMode(screen, cursor_on, pixels);
      ++serial;
      next_blink = t + kBlink;
    }
    const ShownPicture picture{pixels.data(), serial, rows.data()};
    if (presenter->NeedsPresent(picture)) presenter->Present(picture, fit());
    const Nanos wait = std::clamp<Nanos>(std::min({next_blink, end, t + kLookForSignals}) - t,
                                         kMillisecond, kLookForSignals);
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, static_cast<int>(wait / kMillisecond)) == 0) continue;
    do {
      if (Ends(event)) return;
      if (event.type == SDL_WINDOWEVENT) {
        switch (event.window.event) {
          case SDL_WINDOWEVENT_SIZE_CHANGED:
            presenter->Resized();
            break;
          case SDL_WINDOWEVENT_EXPOSED:
          case SDL_WINDOWEVENT_SHOWN:
          case SDL_WINDOWEVENT_RESTORED:
            presenter->Repaint();
            break;
          default:
            break;
        }
      } else if (event.type == SDL_RENDER_TARGETS_RESET || event.type == SDL_RENDER_DEVICE_RESET) {
        presenter->ContentsLost();
      }
    } while (SDL_PollEvent(&event) == 1);
  }
}

}  // namespace tarvel
