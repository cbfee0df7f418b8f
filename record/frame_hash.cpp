// Screen hashing, reusing the last hash while the screen has not changed.
#include "record/frame_hash.h"

#define XXH_STATIC_LINKING_ONLY  // a state on the stack: nothing allocated per frame
#include <xxhash.h>
#if defined(__x86_64__) || defined(__i386__)
// The library picks the widest vector unit of this processor (AVX2 and up) at run time; the
// plain entry points stay on SSE2. The hash is the same either way.
#include <xxh_x86dispatch.h>
#endif

#include <cstdio>

#include "platform/graphics/graphics.h"

namespace tarvel {

std::uint64_t ScreenHash() {
  static std::uint64_t cached_generation = ~std::uint64_t{0};
  static std::uint64_t cached_hash = 0;
  const std::uint64_t generation = FrameGeneration();
  if (generation == cached_generation) return cached_hash;
  XXH3_state_t state;
  XXH3_INITSTATE(&state);
  XXH3_64bits_reset(&state);
  XXH3_64bits_update(&state, FramePixels(), kScreenPixels);
  const auto bk = static_cast<std::uint8_t>(GetBkColor());
  XXH3_64bits_update(&state, &bk, 1);
  cached_hash = XXH3_64bits_digest(&state);
  cached_generation = generation;
  return cached_hash;
}

std::string ScreenHashHex() {
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(ScreenHash()));
  return buf;
}

}  // namespace tarvel
