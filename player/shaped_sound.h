// The sound as the player's controls shape it, between a source and a device: read at the
// show's speed factor (its pitch going with it), scaled by the volume's gain, and silent while
// paused. The window's SDL device and the page's WebAudio pull through one of these. The setters
// come from the show's thread, Pull from the device's, so they meet through atomics only.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/runtime/audio.h"

namespace tarvel {

class ShapedSound final : public AudioSource {
 public:
  // Pulls from source from now on (null: silence); before any pull, not while one is under way.
  void Attach(AudioSource* source);
  // The loudness of what plays from now on, as a gain from 0 (silence) to 1 (the sound as it is).
  void SetGain(float gain) { gain_.store(gain, std::memory_order_relaxed); }
  // Plays the source rate times as fast (0.25 to 4), to keep with show time played at that
  // speed. At 1 the source's frames play as they come.
  void SetRate(double rate) { rate_.store(rate, std::memory_order_relaxed); }
  // Holds the sound where it is: silence, and the source is not pulled.
  void SetPaused(bool paused) { paused_.store(paused, std::memory_order_release); }
  // Skips the source's next frames (discarded at the next pull that plays, after those skipped
  // before): show time that moved on while the sound held, which it must not lag behind. Set
  // before the pause ends.
  void Skip(std::uint64_t frames) { skip_.fetch_add(frames, std::memory_order_relaxed); }

  // frames of interleaved stereo at the rate asked for: pulled as they come at 1, else read
  // between the source's frames (linearly).
  void Pull(float* stereo, std::size_t frames) override;

 private:
  // The source's next frame, for the rate's reading.
  void NextSourceFrame(float frame[2]);
  // Discards the source's next frames, those read ahead for the rate first; direct: the source
  // plays as it comes (no reading between frames).
  void SkipSource(std::uint64_t frames, bool direct);

  AudioSource* source_ = nullptr;
  std::atomic<float> gain_{1.0f};
  std::atomic<double> rate_{1.0};
  std::atomic<bool> paused_{false};
  std::atomic<std::uint64_t> skip_{0};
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
