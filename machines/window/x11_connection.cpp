// The connection to the X server, watched so that its loss ends the show instead of the program.
// Xlib ends the process (exit(1), after two lines of its own) when the connection breaks, unless
// the program takes its fatal-error handlers; libX11 1.8 lets a program go on after the break
// (XSetIOErrorExitHandler, per connection), and every later call on the dead connection returns
// at once: the break is noted, quietly. libX11 is the one SDL loaded, found with dlopen and dlsym,
// so the program links no X library.
#include <SDL_syswm.h>
#include <dlfcn.h>

#include <atomic>
#include <cstdio>

#include "machines/window/x11_window.h"

namespace tarvel {
namespace {

std::atomic<bool> lost{false};
std::atomic<Display*> watched{nullptr};
std::string watched_name;  // written once, before the handlers can run
using DisplayName = char* (*)(Display*);
DisplayName display_name = nullptr;

// Called by Xlib on the thread that found the break, before the exit handler.
int NoteBreak(Display* display) {
  if (display == watched.load()) {
    lost = true;
    return 0;
  }
  // Another connection of SDL's (the one another thread wakes its event wait with): Xlib's exit
  // handler ends the process next, with this line in place of its two.
  const char* name = display_name(display);
  std::fprintf(stderr, "tarvel: lost the connection to the display %s\n",
               name != nullptr ? name : "");
  std::fflush(stderr);
  return 0;
}

// Xlib's default exits; returning lets the call under way return with nothing.
void GoOn(Display* /*display*/, void* /*data*/) {}

}  // namespace

void WatchDisplayConnection(SDL_Window* window) {
  if (window == nullptr) return;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return;
  void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
  if (x11 == nullptr) return;
  using SetHandler = XIOErrorHandler (*)(XIOErrorHandler);
  using SetExitHandler = void (*)(Display*, XIOErrorExitHandler, void*);
  auto set_handler = reinterpret_cast<SetHandler>(dlsym(x11, "XSetIOErrorHandler"));
  auto set_exit = reinterpret_cast<SetExitHandler>(dlsym(x11, "XSetIOErrorExitHandler"));
  display_name = reinterpret_cast<DisplayName>(dlsym(x11, "XDisplayString"));
  // The loader's reference is SDL's too; it is not dropped here.
  if (set_handler == nullptr || set_exit == nullptr || display_name == nullptr) return;
  Display* display = info.info.x11.display;
  if (display == watched.load()) return;
  const char* called = display_name(display);
  watched_name = called != nullptr ? called : "";
  watched = display;
  lost = false;  // a connection before this one (SDL's video started again)
  set_exit(display, &GoOn, nullptr);
  set_handler(&NoteBreak);
}

std::optional<std::string> LostDisplay() {
  if (!lost.load()) return std::nullopt;
  return watched_name;
}

}  // namespace tarvel
