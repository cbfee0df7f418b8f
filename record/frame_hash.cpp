// Screen hashing, reusing the last hash while the screen has not changed, and the work on the
// rows above the first one written since the last hash (the rows' versions tell which).
#include "record/frame_hash.h"

#define XXH_STATIC_LINKING_ONLY  // states kept as values: nothing allocated per frame
#include <xxhash.h>
#if defined(__x86_64__) || defined(__i386__)
// The library picks the widest vector unit of this processor (AVX2 and up) at run time; the
// plain entry points stay on SSE2. The hash is the same either way.
#include <xxh_x86dispatch.h>
#endif

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "platform/graphics/graphics.h"

namespace tarvel {
namespace {

// The hash's state is kept before every band of rows: a screen written from row y down is hashed
// again from the band that holds y, the state before it being the same as last time. The input
// is the same bytes in the same order, so the hash is the one of the whole screen at once.
constexpr int kBandRows = 16;
constexpr int kBands = kScreenHeight / kBandRows;
static_assert(kScreenHeight % kBandRows == 0);

struct BandStates {
  BandStates() {
    for (XXH3_state_t& s : before) XXH3_INITSTATE(&s);
    XXH3_64bits_reset(&before[0]);
  }
  // before[b]: the state after the rows above band b; before[kBands]: after every row.
  XXH3_state_t before[kBands + 1];
  int valid = 0;  // before[0] .. before[valid] hold for the rows as they were hashed
  std::array<std::uint64_t, kScreenHeight> hashed = NoneHashed();  // the rows' versions then

  static std::array<std::uint64_t, kScreenHeight> NoneHashed() {
    std::array<std::uint64_t, kScreenHeight> a{};
    a.fill(~std::uint64_t{0});
    return a;
  }
};

}  // namespace

std::uint64_t ScreenHash() {
  static std::uint64_t cached_generation = ~std::uint64_t{0};
  static std::uint64_t cached_hash = 0;
  static BandStates bands;
  const std::uint64_t generation = FrameGeneration();
  if (generation == cached_generation) return cached_hash;
  // The first band with a row written since the last hash: the bands above it hash as they did.
  const std::uint64_t* versions = FrameRowVersions();
  int written = 0;
  while (written < bands.valid &&
         std::memcmp(versions + written * kBandRows, bands.hashed.data() + written * kBandRows,
                     kBandRows * sizeof(std::uint64_t)) == 0)
    ++written;
  bands.valid = written;
  std::copy_n(versions, kScreenHeight, bands.hashed.begin());
  const std::uint8_t* pixels = FramePixels();
  XXH3_state_t state;
  XXH3_copyState(&state, &bands.before[bands.valid]);
  for (int b = bands.valid; b < kBands; ++b) {
    if (b > bands.valid) XXH3_copyState(&bands.before[b], &state);
    const std::size_t band_bytes = std::size_t{kBandRows} * kScreenWidth;
    XXH3_64bits_update(&state, pixels + static_cast<std::size_t>(b) * band_bytes, band_bytes);
  }
  XXH3_copyState(&bands.before[kBands], &state);
  bands.valid = kBands;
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
