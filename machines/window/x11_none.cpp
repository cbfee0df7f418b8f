// The X connection's watch and the keymap floods' merging where the window system is not X11
// (Windows): there is no Xlib to end the process on a lost connection, nor its queue to merge.
#include "machines/window/x11_connection.h"
#include "machines/window/x11_keymap_changes.h"

namespace tarvel {

void WatchDisplayConnection(SDL_Window* /*window*/) {}

std::optional<std::string> LostDisplay() {
  return std::nullopt;
}

void CompressKeymapChanges(SDL_Window* /*window*/, std::int64_t /*now_ns*/) {}

}  // namespace tarvel
