// Start-up of the graphics screen from given driver and font blobs (the embedded ones in the show;
// a test passes corrupt ones to reach the failure report).
#pragma once

#include <cstdint>
#include <span>

namespace tarvel {

void StartGraphicsFrom(std::span<const std::uint8_t> driver, std::span<const std::uint8_t> font);

}  // namespace tarvel
