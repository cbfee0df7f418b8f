// Snapshots: the screen as an 8-bit palette PNG. Pixel values are the framebuffer indices; the
// palette holds the colours shown (entry 0 is the background colour). Also the icons' RGBA PNGs.
#pragma once

#include <cstdint>
#include <string>

#include "platform/graphics/graphics.h"

namespace tarvel {

// Writes the current framebuffer. False, the reason (one line, ours: libpng says nothing) and
// nothing left behind when the file can't be written; an existing file is then as it was.
bool WriteScreenPng(const std::string& path, std::string& why);
bool WriteScreenPng(const std::string& path);
// Any picture of kScreenPixels indices with its 16 colours, the same way.
bool WritePicturePng(const std::string& path, const std::uint8_t* pixels,
                     const ScreenPalette& colours, std::string& why);
// A picture of width x height pixels of 8-bit red, green, blue and alpha, rows top first (the
// icons), the same way, compressed harder.
bool WriteRgbaPng(const std::string& path, int width, int height, const std::uint8_t* rgba,
                  std::string& why);
// The same PNG as bytes in memory (the Windows icon holds several); false and the reason when
// libpng fails.
bool EncodeRgbaPng(int width, int height, const std::uint8_t* rgba, std::string& png,
                   std::string& why);

}  // namespace tarvel
