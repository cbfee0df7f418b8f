// Screen hashing, reusing the last hash while the screen has not changed.
#include "platform/frame_hash.h"

#include <xxhash.h>

#include <cstdio>

#include "platform/graphics.h"

namespace tarvel {

// Hashes the framebuffer's colour indices, then the background colour, and returns the stored hash
// for as long as FrameGeneration stands still. The hex form goes through the same cache, which
// sits in unguarded statics, so calls must not overlap between threads.
std::uint64_t ScreenHash() {
  static std::uint64_t cached_generation = ~std::uint64_t{0};
  static std::uint64_t cached_hash = 0;
  const std::uint64_t generation = FrameGeneration();
  if (generation == cached_generation) return cached_hash;
  XXH3_state_t* state = XXH3_createState();
  XXH3_64bits_reset(state);
  XXH3_64bits_update(state, FramePixels(), kScreenPixels);
  // The background colour is kept outside the pixels, so it must be added for a change of it alone
  // to alter the hash.
  const auto bk = static_cast<std::uint8_t>(GetBkColor());
  XXH3_64bits_update(state, &bk, 1);
  cached_hash = XXH3_64bits_digest(state);
  XXH3_freeState(state);
  cached_generation = generation;
  return cached_hash;
}

std::string ScreenHashHex() {
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(ScreenHash()));
  return buf;
}

}  // namespace tarvel
