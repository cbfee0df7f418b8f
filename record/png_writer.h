// Snapshots: the screen as an 8-bit palette PNG. Pixel values are the framebuffer indices; the
// palette holds the colours shown (entry 0 is the background colour).
#pragma once

#include <string>

namespace tarvel {

// Writes the current framebuffer. False (and nothing left behind) when the file can't be written.
bool WriteScreenPng(const std::string& path);

}  // namespace tarvel
