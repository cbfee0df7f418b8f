// The player's settings kept between runs: the music's volume and mute, and the window's place,
// size and full screen. As text, one key=value a line ("volume=80"); read back, a line that is
// not one of ours is an error, so a broken file is told of rather than half taken. Pure: the
// caller reads and writes the file. Depends on nothing else.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tarvel {

struct WindowPlace {
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;
  bool fullscreen = false;

  bool operator==(const WindowPlace&) const = default;
};

struct PlayerSettings {
  int volume = 100;  // percent, 0-100
  bool muted = false;
  std::optional<WindowPlace> window;  // none: the window opens as the options say

  bool operator==(const PlayerSettings&) const = default;
};

// The settings text reads as, or nullopt with why (one short phrase: the line and what is wrong
// with it).
std::optional<PlayerSettings> ParseSettings(std::string_view text, std::string& why);
// The text ParseSettings reads back as settings.
std::string FormatSettings(const PlayerSettings& settings);

}  // namespace tarvel
