// A scene that reaches for the window library: SDL2 is linked by machines/window only.
#include <SDL.h>

int LayeringProbe() {
  return SDL_INIT_VIDEO != 0;
}
