// The screen's hash for traces: XXH3-64 (seed 0) of the 307,200 index bytes in row order followed
// by one byte holding the background colour, as 16 lower-case hex digits.
#pragma once

#include <cstdint>
#include <string>

namespace tarvel {

std::uint64_t ScreenHash();
std::string ScreenHashHex();

}  // namespace tarvel
