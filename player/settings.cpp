// The player's settings as key=value lines. Depends only on settings.h.
#include "player/settings.h"

#include <charconv>

namespace tarvel {
namespace {

// A whole number from min to max, all of value.
std::optional<int> Whole(std::string_view value, int min, int max) {
  int n = 0;
  const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
  // from_chars takes no leading space or plus sign and stops at the first character that does not
  // fit, so the end test refuses "80x". Empty and overflowing values show up in ec.
  if (ec != std::errc{} || end != value.data() + value.size() || n < min || n > max) {
    return std::nullopt;
  }
  return n;
}

std::optional<bool> Switch(std::string_view value) {
  if (value == "0") return false;
  if (value == "1") return true;
  return std::nullopt;
}

// The window's place and size: far beyond any desktop is a broken file, not a place.
constexpr int kFarthest = 1 << 20;

}  // namespace

// Reads line by line and gives up at the first one it cannot take, so half-read settings never
// come out. Blank lines and those starting with # are skipped but still counted, which keeps the
// number in why true to the text. why is written only on failure. If volume or muted is repeated,
// the last one holds.
std::optional<PlayerSettings> ParseSettings(std::string_view text, std::string& why) {
  PlayerSettings s;
  WindowPlace place;
  int window_keys = 0;  // of x, y, width, height, fullscreen: all or none
  int line_number = 0;
  while (!text.empty()) {
    ++line_number;
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    // The last line needs no newline; emptying text ends the loop.
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    if (line.empty() || line.front() == '#') continue;
    const std::size_t eq = line.find('=');
    const std::string_view key = line.substr(0, eq);
    const std::string_view value = eq == std::string_view::npos ? "" : line.substr(eq + 1);
    bool ok = false;
    // A line without = leaves ok false, as an unknown key does, and both end in the error below.
    if (eq == std::string_view::npos) {
    } else if (key == "volume" || key == "x" || key == "y" || key == "width" || key == "height") {
      // A place may be negative, down to -1048576, but a size starts at 1.
      const bool sized = key == "width" || key == "height";
      const std::optional<int> n =
          key == "volume" ? Whole(value, 0, 100) : Whole(value, sized ? 1 : -kFarthest, kFarthest);
      ok = n.has_value();
      if (ok && key == "volume") s.volume = *n;
      if (ok && key != "volume") {
        (key == "x" ? place.x : key == "y" ? place.y : key == "width" ? place.w : place.h) = *n;
        ++window_keys;
      }
    } else if (key == "muted" || key == "fullscreen") {
      const std::optional<bool> b = Switch(value);
      ok = b.has_value();
      if (ok) (key == "muted" ? s.muted : place.fullscreen) = *b;
      if (ok && key == "fullscreen") ++window_keys;
    }
    if (!ok) {
      why = "line " + std::to_string(line_number) + " is not a setting";
      return std::nullopt;
    }
  }
  if (window_keys != 0 && window_keys != 5) {
    why = "the window's place is incomplete";
    return std::nullopt;
  }
  if (window_keys == 5) s.window = place;
  return s;
}

// The window's five keys are written together or not at all, as ParseSettings refuses a window
// with some of them absent. Default settings give just volume=100 and muted=0. Numbers go out as
// they stand, so the caller keeps them in the ranges ParseSettings takes.
std::string FormatSettings(const PlayerSettings& s) {
  std::string text =
      "volume=" + std::to_string(s.volume) + "\nmuted=" + (s.muted ? "1" : "0") + "\n";
  if (s.window) {
    const WindowPlace& w = *s.window;
    text += "x=" + std::to_string(w.x) + "\ny=" + std::to_string(w.y) +
            "\nwidth=" + std::to_string(w.w) + "\nheight=" + std::to_string(w.h) +
            "\nfullscreen=" + (w.fullscreen ? "1" : "0") + "\n";
  }
  return text;
}

}  // namespace tarvel
