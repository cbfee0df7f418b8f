// The window machine's audio device: SDL2 audio at 48 kHz stereo, pulling its source's sound
// from SDL's audio thread.
#pragma once

#include <SDL.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/runtime/audio.h"
#include "player/shaped_sound.h"

namespace tarvel {

class SdlAudio final : public AudioOutput {
 public:
  // 21.3 ms a buffer, a desktop sound server's own default period (PipeWire's quantum at 48 kHz).
  // SDL asks the server for a latency of one buffer, and a smaller one makes the server and this
  // thread wake that much more often for the whole show: with a PulseAudio server, 512 frames
  // cost this process 3.8 % of a core and the server 7.6 %, 1,024 frames 2.8 % and 4.2 %. The
  // price is at the end: SDL's close lets the buffer under way and two more play out, and the
  // player's stop waits for a callback to take its fade, so a run ends some four buffers after
  // the show (the window is already gone then), and the music is heard 11 ms later than at 512.
  static constexpr int kBufferFrames = 1024;

  SdlAudio() = default;
  ~SdlAudio() override { FinishClose(); }
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

  bool Open(AudioSource& source, std::string& why) override;
  // The source is never pulled again once this returns. SDL then lets the buffers under way play
  // out (some 30 ms), on a thread of its own, so that the rest of the ending goes on meanwhile.
  void Close() override;
  // Waits for that and closes SDL's audio (kept up after a device that failed to open).
  void FinishClose();
  // The controls' pause, speed and volume of what plays (player/shaped_sound.h).
  ShapedSound& shaping() { return shaped_; }

 private:
  static void Callback(void* self, Uint8* stream, int len);

  ShapedSound shaped_;
  SDL_AudioDeviceID device_ = 0;
  std::thread closing_;               // the device's close, while the buffers under way play out
  bool held_without_device_ = false;  // SDL's audio is up, though no device opened
  std::vector<float> scratch_;        // the source's float frames, before conversion
};

}  // namespace tarvel
