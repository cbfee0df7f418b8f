// Sound at the seam: the rate every sound runs at, a source of samples that an audio device pulls
// from, the device a machine may offer, and sound rendered in step with show time for a recording.
// Nothing here names a player: the program composes one with the machine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tarvel {

inline constexpr int kAudioRate = 48000;

// Sound for a live device, as interleaved stereo floats at kAudioRate, nominally within -1..1.
class AudioSource {
 public:
  virtual ~AudioSource() = default;
  // Called from the device's thread only; must never wait or allocate.
  virtual void Pull(float* stereo, std::size_t frames) = 0;
};

// A machine's audio device: it pulls from a source on its own thread while it is open.
class AudioOutput {
 public:
  virtual ~AudioOutput() = default;
  // Opens the device and starts pulling from source; false and the reason when there is none.
  virtual bool Open(AudioSource& source, std::string& why) = 0;
  // Stops pulling and closes the device; the source is not called again. Idempotent.
  virtual void Close() = 0;
};

// The audio frame (one stereo sample at kAudioRate) that show time t_ms begins with.
constexpr std::uint64_t AudioFrameOf(std::uint64_t t_ms) {
  return t_ms * kAudioRate / 1000;
}

// Sound in step with show time, rendered on request (a recording takes it this way).
class ShowTimeSound {
 public:
  virtual ~ShowTimeSound() = default;
  // True while something sounds.
  virtual bool playing() const = 0;
  // The sound of audio frames [from, to) of show time (frame f sounds at f / kAudioRate s) as
  // interleaved stereo floats at kAudioRate, appended to out. Calls go forward in show time.
  virtual void RenderFrames(std::uint64_t from, std::uint64_t to, std::vector<float>& out) = 0;
  // The same for show time [from_ms, to_ms).
  void RenderShowTime(std::uint64_t from_ms, std::uint64_t to_ms, std::vector<float>& out) {
    RenderFrames(AudioFrameOf(from_ms), AudioFrameOf(to_ms), out);
  }
};

}  // namespace tarvel
