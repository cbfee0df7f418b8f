// The show's icon on its window: the picture as a table of pixels (window_icon_data.cpp, written
// by tools/make_icon) and setting it on a window. Depends on SDL2 video.
#pragma once

#include <cstdint>

struct SDL_Window;

namespace tarvel {

inline constexpr int kWindowIconSize = 64;

// kWindowIconSize x kWindowIconSize pixels as 0xAARRGGBB, rows top first.
extern const std::uint32_t kWindowIconPixels[kWindowIconSize * kWindowIconSize];

// Gives the window the show's icon. A window system that shows no icons keeps none; that is not
// an error.
void SetWindowIcon(SDL_Window* window);

}  // namespace tarvel
