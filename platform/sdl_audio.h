// The window machine's audio device: SDL2 audio at 48 kHz stereo, pulling the resident player's
// sound from SDL's audio thread.
#pragma once

#include <SDL.h>

#include <string>
#include <vector>

#include "platform/resident_player.h"

namespace tarvel {

class SdlAudio final : public AudioOutput {
 public:
  SdlAudio() = default;
  ~SdlAudio() override { Close(); }
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

  // Makes this the player's output; the device opens when the music starts.
  void Attach(ResidentPlayer* player);

  bool Open(ResidentPlayer& player, std::string& why) override;
  void Close() override;

 private:
  static void Callback(void* self, Uint8* stream, int len);

  ResidentPlayer* player_ = nullptr;
  SDL_AudioDeviceID device_ = 0;
  std::vector<float> scratch_;  // the player's float frames, before conversion
};

}  // namespace tarvel
