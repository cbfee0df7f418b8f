// Screen images: a rectangle of the framebuffer saved in four bit planes, the way the VGA keeps
// it, and put back unchanged. Layout: u16 width - 1, u16 height - 1, the tag 'T' and the plane
// count 4, then for every row the four planes (bit 0 first) of ceil(width / 8) bytes each, the
// most significant bit leftmost.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/graphics/graphics_internal.h"

namespace tarvel {
namespace {

constexpr std::size_t kHeaderSize = 6;
constexpr std::uint8_t kTag = 'T';
constexpr std::uint8_t kPlanes = 4;

void PutU16(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v & 0xFF);
  p[1] = static_cast<std::uint8_t>((v >> 8) & 0xFF);
}

std::uint32_t GetU16(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8;
}

struct Box {
  int x0, y0, x1, y1;
  std::uint32_t width() const { return static_cast<std::uint32_t>(x1 - x0 + 1); }
  std::uint32_t height() const { return static_cast<std::uint32_t>(y1 - y0 + 1); }
};

Box Normalised(int x1, int y1, int x2, int y2) {
  auto c = [](int v) { return static_cast<int>(static_cast<std::int16_t>(v)); };
  return {std::min(c(x1), c(x2)), std::min(c(y1), c(y2)), std::max(c(x1), c(x2)),
          std::max(c(y1), c(y2))};
}

std::uint32_t RowBytes(std::uint32_t width) {
  return (width + 7) / 8;
}

// Eight pixels as one word, pixel k in byte k.
std::uint64_t Load8(const std::uint8_t* p) {
  std::uint64_t w = 0;
  for (int k = 0; k < 8; ++k) w |= std::uint64_t{p[k]} << (8 * k);
  return w;
}

void Store8(std::uint8_t* p, std::uint64_t w) {
  for (int k = 0; k < 8; ++k) p[k] = static_cast<std::uint8_t>(w >> (8 * k));
}

// Multiplying by this constant moves bit 8k of a word to bit 63 - k (and back, shifted), with no
// two partial products meeting, so it converts between a byte per pixel and a bit per pixel.
constexpr std::uint64_t kBitSpread = 0x8040201008040201;
constexpr std::uint64_t kLowBits = 0x0101010101010101;

// Bit 0 of each byte k of the word, as one byte with pixel 0 in the most significant bit.
std::uint8_t GatherBits(std::uint64_t word) {
  return static_cast<std::uint8_t>(((word & kLowBits) * kBitSpread) >> 56);
}

// The inverse: the plane byte's bit for pixel k to bit 0 of byte k.
std::uint64_t SpreadBits(std::uint8_t bits) {
  return ((bits * kBitSpread) >> 7) & kLowBits;
}

}  // namespace

std::uint32_t ImageSize(int x1, int y1, int x2, int y2) {
  const Box box = Normalised(x1, y1, x2, y2);
  return static_cast<std::uint32_t>(kHeaderSize) + kPlanes * box.height() * RowBytes(box.width());
}

void GetImage(int x1, int y1, int x2, int y2, void* buffer) {
  detail::RequireOpen();
  if (buffer == nullptr) return;
  const Box box = Normalised(x1, y1, x2, y2);
  const std::uint32_t width = box.width();
  const std::uint32_t height = box.height();
  const std::uint32_t row_bytes = RowBytes(width);
  auto* out = static_cast<std::uint8_t*>(buffer);
  PutU16(out, width - 1);
  PutU16(out + 2, height - 1);
  out[4] = kTag;
  out[5] = kPlanes;
  std::uint8_t* data = out + kHeaderSize;
  std::memset(data, 0, std::size_t{kPlanes} * height * row_bytes);
  const std::uint8_t* pixels = detail::State().pixels.data();
  // Parts of the rectangle off the screen are kept as index 0.
  for (std::uint32_t row = 0; row < height; ++row) {
    const int y = box.y0 + static_cast<int>(row);
    if (y < 0 || y >= kScreenHeight) continue;
    std::uint8_t* planes = data + std::size_t{row} * kPlanes * row_bytes;
    const std::uint8_t* src = pixels + static_cast<std::size_t>(y) * kScreenWidth;
    const int from = std::max(box.x0, 0);
    const int to = std::min(box.x1, kScreenWidth - 1);
    int x = from;
    auto gather_one = [&](int px) {
      const auto col = static_cast<std::uint32_t>(px - box.x0);
      const std::uint8_t index = src[px];
      const auto bit = static_cast<std::uint8_t>(0x80u >> (col & 7));
      const std::uint32_t byte = col >> 3;
      for (std::uint32_t plane = 0; plane < kPlanes; ++plane) {
        if ((index >> plane) & 1) planes[plane * row_bytes + byte] |= bit;
      }
    };
    for (; x <= to && ((x - box.x0) & 7) != 0; ++x) gather_one(x);
    // Whole groups of eight: each plane's byte gathered from eight pixels at once.
    for (; x + 7 <= to; x += 8) {
      const std::uint64_t group = Load8(src + x);
      const auto byte = static_cast<std::uint32_t>(x - box.x0) >> 3;
      for (std::uint32_t plane = 0; plane < kPlanes; ++plane) {
        planes[plane * row_bytes + byte] = GatherBits(group >> plane);
      }
    }
    for (; x <= to; ++x) gather_one(x);
  }
}

void PutImage(int x, int y, const void* buffer, int op) {
  detail::RequireOpen();
  detail::GraphState& s = detail::State();
  if (buffer == nullptr || op != NormalPut) {
    s.result = grError;
    return;
  }
  const auto* in = static_cast<const std::uint8_t*>(buffer);
  const std::uint32_t width = GetU16(in) + 1;
  const std::uint32_t height = GetU16(in + 2) + 1;
  const std::uint32_t row_bytes = RowBytes(width);
  const std::uint8_t* data = in + kHeaderSize;
  const int x0 = static_cast<std::int16_t>(x);
  const int y0 = static_cast<std::int16_t>(y);
  const int col_from = std::max(0, -x0);
  const int col_to = std::min(static_cast<int>(width) - 1, kScreenWidth - 1 - x0);
  for (std::uint32_t row = 0; row < height; ++row) {
    const int sy = y0 + static_cast<int>(row);
    if (sy < 0 || sy >= kScreenHeight) continue;
    const std::uint8_t* planes = data + std::size_t{row} * kPlanes * row_bytes;
    std::uint8_t* dst = s.pixels.data() + static_cast<std::size_t>(sy) * kScreenWidth;
    detail::MarkRows(sy, sy);
    auto put_one = [&](int col) {
      const auto byte = static_cast<std::uint32_t>(col) >> 3;
      const int shift = 7 - (col & 7);
      dst[x0 + col] = static_cast<std::uint8_t>(((planes[byte] >> shift) & 1) |
                                                ((planes[row_bytes + byte] >> shift) & 1) << 1 |
                                                ((planes[2 * row_bytes + byte] >> shift) & 1) << 2 |
                                                ((planes[3 * row_bytes + byte] >> shift) & 1) << 3);
    };
    int col = col_from;
    for (; col <= col_to && (col & 7) != 0; ++col) put_one(col);
    // Whole groups of eight: the four plane bytes spread to eight pixels at once.
    for (; col + 7 <= col_to; col += 8) {
      const auto byte = static_cast<std::uint32_t>(col) >> 3;
      std::uint64_t group = 0;
      for (std::uint32_t plane = 0; plane < kPlanes; ++plane) {
        group |= SpreadBits(planes[plane * row_bytes + byte]) << plane;
      }
      Store8(dst + x0 + col, group);
    }
    for (; col <= col_to; ++col) put_one(col);
  }
}

}  // namespace tarvel
