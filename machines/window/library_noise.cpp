// Silencing the libraries' own messages. Each library is opened the way SDL opens it (by its
// versioned name), so the handler set here is the one SDL's copy uses: the loader hands out one
// instance of a library per process.
#include "machines/window/library_noise.h"

#include <SDL.h>
#include <dlfcn.h>

#include <cstdarg>

namespace tarvel {
namespace {

extern "C" void QuietAlsa(const char* /*file*/, int /*line*/, const char* /*function*/, int /*err*/,
                          const char* /*fmt*/, ...) {}
extern "C" void QuietWayland(const char* /*fmt*/, va_list /*args*/) {}
void QuietSdl(void* /*userdata*/, int /*category*/, SDL_LogPriority /*priority*/,
              const char* /*message*/) {}

// Calls setter(handler) from the library, kept loaded, when the library and the setter exist.
template <typename Handler>
void SetHandler(const char* library, const char* setter, Handler handler) {
  void* lib = dlopen(library, RTLD_NOW | RTLD_GLOBAL);
  if (lib == nullptr) return;
  using Setter = void (*)(Handler);
  if (auto set = reinterpret_cast<Setter>(dlsym(lib, setter))) set(handler);
}

}  // namespace

void SilenceVideoLibraries() {
  SDL_LogSetOutputFunction(QuietSdl, nullptr);
  SetHandler("libwayland-client.so.0", "wl_log_set_handler_client", &QuietWayland);
}

void SilenceAudioLibraries() {
  SetHandler("libasound.so.2", "snd_lib_error_set_handler", &QuietAlsa);
}

}  // namespace tarvel
