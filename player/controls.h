// The controls: the keys of the video-player habit and what each asks of the player, with the
// speed and volume steps they move through and the lines that explain them (the window's key
// help, --help). Pure: the window and the page each say which key was pressed in these terms.
// Depends on nothing else.
//
// ESC is not here: it stays the show's key, read at its checks.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace tarvel {

// The keys of the table that give no character.
enum class NamedKey : std::uint8_t {
  kNone,
  kLeft,
  kRight,
  kUp,
  kDown,
  kPageUp,
  kPageDown,
  kHome,
  kBackspace,
  kF1,
  kPrintScreen,
  kPause,
  kMediaPlayPause,
  kMediaPrevious,
  kMediaNext,  // the last: the page numbers these keys in this order (web/keys.js)
};

// A key as pressed: a character key by the character it gives without Shift on the keyboard's
// layout (lower-case letters), or a named key; and whether Shift was held. Keys pressed with
// Ctrl, Alt or the system key are no controls (the window system and the show keep them).
struct ControlKey {
  char character = 0;
  NamedKey named = NamedKey::kNone;
  bool shift = false;
};

enum class Action : std::uint8_t {
  kPlayPause,        // pause, or go on
  kSeekBy,           // amount: ms, negative back
  kStep,             // one refresh, amount -1 back or 1 forward, and pause
  kPreviousChapter,  // the chapter's start, or the one before when just past it
  kNextChapter,
  kSeekToTenth,  // amount 0-9: that tenth of the show (0 the start)
  kSlower,
  kFaster,
  kNormalSpeed,
  kVolumeDown,
  kVolumeUp,
  kMute,        // on and off
  kScreenshot,  // the picture shown, as PrintScreen always did
  kHelp,        // the key help, until the next key
  kQuit,        // ends the run as closing the window does
  kFullScreen,  // on and off
  // The page's own (its bar and menus), which no key gives:
  kSeekTo,     // amount: the show time in ms
  kSetVolume,  // amount: percent
  kSetSpeed,   // amount: the speed in hundredths of the run's (one of kSpeedSteps)
};

struct Control {
  Action action;
  int amount = 0;
};

// The control a key is, or none (the key is the show's).
std::optional<Control> ControlFor(const ControlKey& key);
// The control the page's player asks for by name (web/player.js: "playPause", "seekBy" ...),
// with its amount there (ms, a step's direction, a tenth, percent, or a speed factor); none for a
// name that is no control.
std::optional<Control> ControlNamed(std::string_view name, double amount);
// Whether a key held down goes on acting at the keyboard's repeat (seeks, steps, the volume);
// the switches act once a press.
bool RepeatsWhenHeld(Action action);

// Speeds, as factors of the speed the run was started at: 0.25, 0.5, 0.75, 1, 1.25, 1.5, 2, 3
// and 4. Slower and faster move one step, from the step nearest the speed given; the ends stay.
inline constexpr double kSpeedSteps[] = {0.25, 0.5, 0.75, 1.0, 1.25, 1.5, 2.0, 3.0, 4.0};
double SlowerSpeed(double speed);
double FasterSpeed(double speed);

// The music's volume in percent, 0 to 100 in steps of 10; 100 is the music as it was made.
inline constexpr int kVolumeStep = 10;
inline constexpr int kFullVolume = 100;
int VolumeDown(int volume);
int VolumeUp(int volume);

// One line of the key help: the keys, and what they do.
struct ControlHelp {
  std::string_view keys;
  std::string_view does;
};
std::span<const ControlHelp> ControlHelpLines();

}  // namespace tarvel
