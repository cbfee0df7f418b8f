// Embedded data blobs: a small container of our own for the driver description and the fonts.
// Layout (little-endian): magic "TVBL", 4-byte kind tag, u32 payload length, u32 FNV-1a checksum
// of the payload, then the payload.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace tarvel {

inline constexpr std::size_t kBlobHeaderSize = 16;

// Wraps a payload with the header for the given four-character kind.
std::vector<std::uint8_t> MakeBlob(std::string_view kind, std::span<const std::uint8_t> payload);

// The payload when the blob is whole and of the given kind; nothing when it is corrupt.
std::optional<std::span<const std::uint8_t>> OpenBlob(std::span<const std::uint8_t> blob,
                                                      std::string_view kind);

}  // namespace tarvel
