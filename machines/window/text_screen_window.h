// The final text screen in the show's window, for a run that has no terminal to show it on (one
// started from the desktop): the window shows it as text mode (display/text_mode_picture.h),
// the cursor blinking, until a key, a click, the window's close, an end signal or the time
// given. Depends on SDL2 video, the presenters and the run's end request.
#pragma once

#include <functional>

#include "display/placement.h"
#include "display/text_mode_picture.h"
#include "machines/window/display_choice.h"
#include "player/pacing.h"

namespace tarvel {

// How long the text screen stays when nothing ends it sooner.
inline constexpr Nanos kTextScreenShown = 5 * kSecond;

// Shows screen in sdl's window (shown again if hidden) for at most how_long on the monotonic
// clock now, placed as fit says at each present.
void ShowTextScreen(const SdlWindow& sdl, const TextModeScreen& screen, Nanos how_long,
                    Nanos (*now)(), const std::function<Fit()>& fit);

}  // namespace tarvel
