// SDL2 audio output: the device is opened for signed 16-bit stereo at 48 kHz (SDL converts if the
// hardware wants otherwise) and its callback pulls from the source, which never waits.
#include "machines/window/sdl_audio.h"

#include <algorithm>
#include <cstdint>
#include <system_error>

#include "machines/window/library_noise.h"
#include "machines/window/sample_format.h"

namespace tarvel {

bool SdlAudio::Open(AudioSource& source, std::string& why) {
  if (device_ != 0) return true;
  FinishClose();  // a device closed before is gone first
  // Ctrl-C and kill belong to the show, not to SDL.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SilenceAudioLibraries();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    why = SDL_GetError();
    return false;
  }
  shaped_.Attach(&source);
  scratch_.assign(2 * kBufferFrames, 0.0f);
  SDL_AudioSpec want{};
  want.freq = kAudioRate;
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = kBufferFrames;
  want.callback = &SdlAudio::Callback;
  want.userdata = this;
  SDL_AudioSpec have{};
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device_ == 0) {
    why = SDL_GetError();
    if (why.empty()) why = "SDL could not open one";
    // SDL's audio stays up until FinishClose: quitting it now waits for ALSA's hot-plug thread,
    // which looks for devices every 100 ms, and the window, made after the music's start, opened
    // that much later on a machine without a sound device.
    held_without_device_ = true;
    return false;
  }
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void SdlAudio::Close() {
  if (device_ == 0) return;
  // Paused under the device's lock: the callback has returned and is not called again.
  SDL_PauseAudioDevice(device_, 1);
  try {
    closing_ = std::thread(SDL_CloseAudioDevice, device_);
  } catch (const std::system_error&) {
    SDL_CloseAudioDevice(device_);  // no thread to spare: the buffers play out here
  }
  device_ = 0;
}

void SdlAudio::FinishClose() {
  Close();
  if (closing_.joinable()) {
    closing_.join();
  } else if (!held_without_device_) {
    return;
  }
  held_without_device_ = false;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudio::Callback(void* self, Uint8* stream, int len) {
  auto* audio = static_cast<SdlAudio*>(self);
  auto* out = reinterpret_cast<std::int16_t*>(stream);
  std::size_t frames = static_cast<std::size_t>(len) / (2 * sizeof(std::int16_t));
  while (frames > 0) {
    const std::size_t n = std::min(frames, audio->scratch_.size() / 2);
    audio->shaped_.Pull(audio->scratch_.data(), n);
    ToSigned16(audio->scratch_.data(), out, 2 * n);
    out += 2 * n;
    frames -= n;
  }
}

}  // namespace tarvel
