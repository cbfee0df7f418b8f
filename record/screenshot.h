// PrintScreen in the window: the picture shown saved as a palette PNG, like a snapshot, named by
// its show time, in the user's pictures folder.
#pragma once

#include <cstdint>
#include <string>

namespace tarvel {

// The folder screenshots go to: XDG_PICTURES_DIR (from the environment, or from
// $XDG_CONFIG_HOME/user-dirs.dirs as xdg-user-dirs writes it) when it exists, else the current
// folder. With a trailing slash, or empty for the current folder.
std::string PicturesFolder();

// Saves picture (kScreenPixels displayed indices: index 0 already the background colour) as
// tarvel-<show_ms>.png in PicturesFolder() and says so in one line on standard error, or why
// not. Never ends the show.
void SaveScreenshot(const std::uint8_t* picture, std::uint64_t show_ms);

}  // namespace tarvel
