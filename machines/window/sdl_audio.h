// The window machine's audio device: SDL2 audio at 48 kHz stereo, pulling its source's sound
// from SDL's audio thread.
#pragma once

#include <SDL.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/runtime/audio.h"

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
  // Holds the sound where it is (the device plays silence) or lets it go on.
  void Pause(bool paused);
  // The loudness of what plays from now on, as a gain from 0 (silence) to 1 (the sound as it is).
  void SetGain(float gain) { gain_.store(gain, std::memory_order_relaxed); }
  // Plays the source rate times as fast (0.25 to 4), its pitch going with it, to keep with show
  // time played at that speed. At 1 the source's frames play as they come.
  void SetRate(double rate) { rate_.store(rate, std::memory_order_relaxed); }

 private:
  static void Callback(void* self, Uint8* stream, int len);
  // Fills frames of out at the rate asked for: pulled as they come at 1, else read between the
  // source's frames (linearly).
  void Fill(float* out, std::size_t frames);
  // The source's next frame, for the rate's reading.
  void NextSourceFrame(float frame[2]);

  AudioSource* source_ = nullptr;
  SDL_AudioDeviceID device_ = 0;
  std::thread closing_;               // the device's close, while the buffers under way play out
  bool held_without_device_ = false;  // SDL's audio is up, though no device opened
  std::vector<float> scratch_;        // the source's float frames, before conversion
  std::atomic<float> gain_{1.0f};
  std::atomic<double> rate_{1.0};
  // The rate's reading, on the device's thread: frames pulled but not yet read past, and where
  // between the two frames the reading stands.
  std::vector<float> feed_;
  std::size_t feed_at_ = 0;
  std::size_t feed_size_ = 0;
  float before_[2] = {0, 0};
  float after_[2] = {0, 0};
  double between_ = 0;
};

}  // namespace tarvel
