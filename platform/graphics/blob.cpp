// Embedded data blobs: header, checksum, validation.
#include "platform/graphics/blob.h"

#include <cstring>

namespace tarvel {
namespace {

// Packs a payload behind a 16-byte header and hands it back only when magic, kind, length and
// checksum all agree. Writer and reader must keep the same offsets: kind at 4, length at 8,
// checksum at 12. Opening copies nothing, so the returned span lives only as long as the blob's
// bytes.
constexpr char kMagic[4] = {'T', 'V', 'B', 'L'};

std::uint32_t Fnv1a(std::span<const std::uint8_t> bytes) {
  std::uint32_t h = 2166136261u;
  for (std::uint8_t b : bytes) {
    h ^= b;
    h *= 16777619u;
  }
  return h;
}

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  // Low byte first on any host: 640 (0x280) becomes 80 02 00 00.
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

std::uint32_t GetU32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
         std::uint32_t{p[3]} << 24;
}

}  // namespace

std::vector<std::uint8_t> MakeBlob(std::string_view kind, std::span<const std::uint8_t> payload) {
  std::vector<std::uint8_t> out(kMagic, kMagic + 4);
  for (std::size_t i = 0; i < 4; ++i)
    out.push_back(static_cast<std::uint8_t>(i < kind.size() ? kind[i] : ' '));
  PutU32(out, static_cast<std::uint32_t>(payload.size()));
  PutU32(out, Fnv1a(payload));
  out.insert(out.end(), payload.begin(), payload.end());
  return out;
}

std::optional<std::span<const std::uint8_t>> OpenBlob(std::span<const std::uint8_t> blob,
                                                      std::string_view kind) {
  // Must come first: the header reads and the size subtraction below rely on it.
  if (blob.size() < kBlobHeaderSize) return std::nullopt;
  if (std::memcmp(blob.data(), kMagic, 4) != 0) return std::nullopt;
  for (std::size_t i = 0; i < 4; ++i) {
    const char want = i < kind.size() ? kind[i] : ' ';
    if (static_cast<char>(blob[4 + i]) != want) return std::nullopt;
  }
  const std::uint32_t length = GetU32(blob.data() + 8);
  // An exact match, so extra trailing bytes are refused as well as a cut-off payload.
  if (length != blob.size() - kBlobHeaderSize) return std::nullopt;
  auto payload = blob.subspan(kBlobHeaderSize);
  if (Fnv1a(payload) != GetU32(blob.data() + 12)) return std::nullopt;
  return payload;
}

}  // namespace tarvel
