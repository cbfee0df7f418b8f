// Start-up of the graphics screen: the embedded driver and font registered, 640x480 opened.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace tarvel {

// Registers the embedded driver and font and opens the 640x480 screen.
void StartGraphics();
// The same from given driver and font blobs (a test passes corrupt ones to reach the failure
// report).
void StartGraphicsFrom(std::span<const std::uint8_t> driver, std::span<const std::uint8_t> font);
// Writes "label: message" for the current graphics result and halts with 1.
[[noreturn]] void ReportGraphicsError(std::string label);

}  // namespace tarvel
