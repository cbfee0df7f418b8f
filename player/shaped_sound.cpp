// The sound as the controls shape it. Depends only on the audio seam.
#include "player/shaped_sound.h"

#include <algorithm>

namespace tarvel {
namespace {

// The source's frames pulled at a time for a rate other than 1.
constexpr std::size_t kFeedFrames = 256;

}  // namespace

void ShapedSound::Attach(AudioSource* source) {
  source_ = source;
  feed_.assign(2 * kFeedFrames, 0.0f);
  feed_at_ = feed_size_ = 0;
}

void ShapedSound::NextSourceFrame(float frame[2]) {
  if (feed_at_ == feed_size_) {
    source_->Pull(feed_.data(), kFeedFrames);
    feed_at_ = 0;
    feed_size_ = kFeedFrames;
  }
  frame[0] = feed_[2 * feed_at_];
  frame[1] = feed_[2 * feed_at_ + 1];
  ++feed_at_;
}

void ShapedSound::SkipSource(std::uint64_t frames, bool direct) {
  // Read between two frames, the sound goes on between the two after those skipped.
  std::uint64_t moved_on = direct ? 0 : std::min<std::uint64_t>(frames, 2);
  frames -= moved_on;
  const std::size_t read_ahead =
      static_cast<std::size_t>(std::min<std::uint64_t>(frames, feed_size_ - feed_at_));
  feed_at_ += read_ahead;
  frames -= read_ahead;
  // Into the feed, used up from here on.
  while (frames > 0) {
    const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(frames, kFeedFrames));
    source_->Pull(feed_.data(), n);
    frames -= n;
  }
  for (; moved_on > 0; --moved_on) {
    before_[0] = after_[0];
    before_[1] = after_[1];
    NextSourceFrame(after_);
  }
}

void ShapedSound::Pull(float* out, std::size_t frames) {
  // Acquired with the end of the pause: the skip set before it.
  if (source_ == nullptr || paused_.load(std::memory_order_acquire)) {
    std::fill(out, out + 2 * frames, 0.0f);
    return;
  }
  const double rate = rate_.load(std::memory_order_relaxed);
  if (const std::uint64_t skip = skip_.exchange(0, std::memory_order_relaxed); skip != 0) {
    SkipSource(skip, rate == 1.0 && feed_at_ == feed_size_);
  }
  // Back at 1 once the frames read ahead are used up: from there the source plays as it comes.
  if (rate == 1.0 && feed_at_ == feed_size_) {
    source_->Pull(out, frames);
  } else {
    for (std::size_t i = 0; i < frames; ++i) {
      const auto part = static_cast<float>(between_);
      out[2 * i] = before_[0] + (after_[0] - before_[0]) * part;
      out[2 * i + 1] = before_[1] + (after_[1] - before_[1]) * part;
      for (between_ += rate; between_ >= 1.0; between_ -= 1.0) {
        before_[0] = after_[0];
        before_[1] = after_[1];
        NextSourceFrame(after_);
      }
    }
  }
  const float gain = gain_.load(std::memory_order_relaxed);
  if (gain != 1.0f) {
    for (std::size_t i = 0; i < 2 * frames; ++i) out[i] *= gain;
  }
}

}  // namespace tarvel
