// The window machine's audio device: SDL2 audio at 48 kHz stereo, pulling its source's sound
// from SDL's audio thread.
#pragma once

#include <SDL.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/runtime/audio.h"

namespace tarvel {

class SdlAudio final : public AudioOutput {
 public:
  // 10.7 ms a buffer. SDL's close lets the buffer under way and two more play out, and the
  // player's stop waits for a callback to take its fade, so the ending of a run costs about four
  // buffers: some 40 ms at this size against 85 ms at 1,024. The callback's work is a fraction of
  // a millisecond, and the music is 11 ms nearer the picture.
  static constexpr int kBufferFrames = 512;

  SdlAudio() = default;
  ~SdlAudio() override { FinishClose(); }
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

  bool Open(AudioSource& source, std::string& why) override;
  // The source is never pulled again once this returns. SDL then lets the buffers under way play
  // out (some 30 ms), on a thread of its own, so that the rest of the ending goes on meanwhile.
  void Close() override;
  // Waits for that and closes SDL's audio.
  void FinishClose();
  // Holds the sound where it is (the device plays silence) or lets it go on.
  void Pause(bool paused);

 private:
  static void Callback(void* self, Uint8* stream, int len);

  AudioSource* source_ = nullptr;
  SDL_AudioDeviceID device_ = 0;
  std::thread closing_;         // the device's close, while the buffers under way play out
  std::vector<float> scratch_;  // the source's float frames, before conversion
};

}  // namespace tarvel
