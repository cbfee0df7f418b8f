// The device's 16-bit samples from the player's floats: the same as clamping and std::lrint,
// ties, edges and odd values included.
#include "machines/window/sample_format.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace tarvel {
namespace {

std::int16_t Reference(float x) {
  return static_cast<std::int16_t>(std::lrint(std::clamp(x, -1.0f, 1.0f) * 32767.0f));
}

TEST(SampleFormat, EveryFloatGivesWhatClampingAndLrintGive) {
  std::vector<float> in;
  // A dense walk through the floats of [-1.1, 1.1], both signs, down to the smallest.
  for (std::uint32_t bits = 0; bits <= std::bit_cast<std::uint32_t>(1.1f); bits += 997) {
    in.push_back(std::bit_cast<float>(bits));
    in.push_back(-std::bit_cast<float>(bits));
  }
  // Every product that falls exactly halfway between two integers: ties go to the even one.
  for (int k = -32768; k < 32767; ++k) {
    const float x = (static_cast<float>(k) + 0.5f) / 32767.0f;
    if (x * 32767.0f == static_cast<float>(k) + 0.5f) in.push_back(x);
  }
  for (const float x : {1.0f, -1.0f, std::nextafter(1.0f, 0.0f), std::nextafter(-1.0f, 0.0f),
                        std::numeric_limits<float>::infinity(),
                        -std::numeric_limits<float>::infinity(), 1e30f, -1e30f}) {
    in.push_back(x);
  }
  std::vector<std::int16_t> out(in.size() + 1, 12345);
  ToSigned16(in.data(), out.data(), in.size());
  std::size_t wrong = 0;
  for (std::size_t i = 0; i < in.size(); ++i) {
    if (out[i] != Reference(in[i]) && ++wrong <= 5) {
      ADD_FAILURE() << in[i] << " gave " << out[i] << ", not " << Reference(in[i]);
    }
  }
  EXPECT_EQ(wrong, 0u) << "of " << in.size();
  EXPECT_EQ(out.back(), 12345) << "wrote past the end";
}

TEST(SampleFormat, ANanIsSilence) {
  const float in[] = {std::numeric_limits<float>::quiet_NaN(), 0.5f};
  std::int16_t out[2] = {1, 1};
  ToSigned16(in, out, 2);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(out[1], 16384);
}

}  // namespace
}  // namespace tarvel
