// What x11_window.h asks where the window system is not X11 (Windows): there is no Xlib to end
// the process on a lost connection, nor its queue to merge changes or hold keys in.
#include "machines/window/x11_window.h"

namespace tarvel {

void WatchDisplayConnection(SDL_Window* /*window*/) {}

std::optional<std::string> LostDisplay() {
  return std::nullopt;
}

void WatchKeymapChanges(SDL_Window* /*window*/) {}

void HandOnKeymapChange(SDL_Window* /*window*/, std::int64_t /*now_ns*/) {}

void WatchKeyBacklog(SDL_Window* /*window*/) {}

void StartKeyLook(SDL_Window* /*window*/, int /*count*/) {}

void EndKeyLook() {}

bool KeysHeldBack() {
  return false;
}

}  // namespace tarvel
