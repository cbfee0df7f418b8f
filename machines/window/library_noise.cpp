// Silencing the libraries' own messages. Each library is opened the way SDL opens it (by its
// versioned name), so the handler set here is the one SDL's copy uses: the loader hands out one
// instance of a library per process.
#include "machines/window/library_noise.h"

#include <SDL.h>
#ifndef _WIN32
#include <dlfcn.h>
#endif

#include <cstdarg>
#include <cstdlib>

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
#ifdef _WIN32
  // Windows' audio and video libraries print nothing of their own.
  (void)library, (void)setter, (void)handler;
#else
  void* lib = dlopen(library, RTLD_NOW | RTLD_GLOBAL);
  if (lib == nullptr) return;
  using Setter = void (*)(Handler);
  if (auto set = reinterpret_cast<Setter>(dlsym(lib, setter))) set(handler);
#endif
}

// The sound server's client library writes its errors to standard error (a home folder it can't
// make its folder in, no memory to map its pool); its log target is set in its common library,
// which dlsym finds through libpulse. A target named in PULSE_LOG_SYSLOG or PULSE_LOG_JOURNAL wins
// over the one set here by itself; PULSE_LOG (a level) asks for the messages, which then stay.
void SilencePulse() {
#ifndef _WIN32
  if (std::getenv("PULSE_LOG") != nullptr) return;
  void* lib = dlopen("libpulse.so.0", RTLD_NOW | RTLD_GLOBAL);
  if (lib == nullptr) return;
  using Parse = void* (*)(const char*);
  using Set = int (*)(void*);
  using Free = void (*)(void*);
  auto parse = reinterpret_cast<Parse>(dlsym(lib, "pa_log_parse_target"));
  auto set = reinterpret_cast<Set>(dlsym(lib, "pa_log_set_target"));
  auto release = reinterpret_cast<Free>(dlsym(lib, "pa_log_target_free"));
  if (parse == nullptr || set == nullptr || release == nullptr) return;
  if (void* null_target = parse("null")) {
    set(null_target);
    release(null_target);
  }
#endif
}

}  // namespace

void SilenceVideoLibraries() {
  SDL_LogSetOutputFunction(QuietSdl, nullptr);
  SetHandler("libwayland-client.so.0", "wl_log_set_handler_client", &QuietWayland);
}

void SilenceAudioLibraries() {
  SetHandler("libasound.so.2", "snd_lib_error_set_handler", &QuietAlsa);
  SilencePulse();
}

}  // namespace tarvel
