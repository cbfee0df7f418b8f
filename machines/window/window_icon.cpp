// Setting the show's icon on its window from the generated table.
#include "machines/window/window_icon.h"

#include <SDL.h>

#include <vector>

namespace tarvel {

void SetWindowIcon(SDL_Window* window) {
  // SDL takes the pixels as writable; it only reads them, but a copy keeps the table const.
  std::vector<std::uint32_t> pixels(std::begin(kWindowIconPixels), std::end(kWindowIconPixels));
  SDL_Surface* icon =
      SDL_CreateRGBSurfaceFrom(pixels.data(), kWindowIconSize, kWindowIconSize, 32,
                               kWindowIconSize * 4, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000);
  if (icon == nullptr) return;
  // The window keeps a copy of its own.
  SDL_SetWindowIcon(window, icon);
  SDL_FreeSurface(icon);
}

}  // namespace tarvel
