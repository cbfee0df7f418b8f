// The controls' key table, their speed and volume steps and their help lines. Depends only on
// controls.h.
#include "player/controls.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace tarvel {
namespace {

// Turns key presses, or names with amounts, into Control values, and computes the speed or volume
// one step away. ControlFor sends a named key to one switch and a character to the other, folding
// capitals first; an empty result means the key is no control. ControlNamed goes through a table
// of its own and scales its amounts to whole numbers. The speed functions snap to the nearest
// entry of kSpeedSteps before moving one entry. Nothing here keeps state, so calls may come in any
// order.
std::optional<Control> ControlForNamed(NamedKey key, bool shift) {
  switch (key) {
    case NamedKey::kLeft:
      return Control{Action::kSeekBy, shift ? -1000 : -5000};
    case NamedKey::kRight:
      return Control{Action::kSeekBy, shift ? 1000 : 5000};
    case NamedKey::kUp:
      return Control{Action::kVolumeUp};
    case NamedKey::kDown:
      return Control{Action::kVolumeDown};
    case NamedKey::kPageUp:
    case NamedKey::kMediaPrevious:
      return Control{Action::kPreviousChapter};
    case NamedKey::kPageDown:
    case NamedKey::kMediaNext:
      return Control{Action::kNextChapter};
    case NamedKey::kHome:
      return Control{Action::kSeekToTenth, 0};
    case NamedKey::kBackspace:
      return Control{Action::kNormalSpeed};
    case NamedKey::kF1:
      return Control{Action::kHelp};
    case NamedKey::kPrintScreen:
      return Control{Action::kScreenshot};
    case NamedKey::kPause:
    case NamedKey::kMediaPlayPause:
      return Control{Action::kPlayPause};
    case NamedKey::kNone:
      break;
  }
  return std::nullopt;
}

// Expects letters in lower case, as ControlFor passes them. Letters and the space act the same
// with Shift, while digits, comma, dot and brackets are controls only without it.
std::optional<Control> ControlForCharacter(char c, bool shift) {
  if (c >= '0' && c <= '9') {
    // Shifted, the digits are the layout's symbols.
    if (shift) return std::nullopt;
    return Control{Action::kSeekToTenth, c - '0'};
  }
  switch (c) {
    case ' ':
    case 'k':
      return Control{Action::kPlayPause};
    case 'j':
      return Control{Action::kSeekBy, -10000};
    case 'l':
      return Control{Action::kSeekBy, 10000};
    case ',':
      return shift ? std::nullopt : std::optional<Control>(Control{Action::kStep, -1});
    case '.':
      return shift ? std::nullopt : std::optional<Control>(Control{Action::kStep, 1});
    case '[':
      return shift ? std::nullopt : std::optional<Control>(Control{Action::kSlower});
    case ']':
      return shift ? std::nullopt : std::optional<Control>(Control{Action::kFaster});
    case 'm':
      return Control{Action::kMute};
    case 's':
      return Control{Action::kScreenshot};
    case 'q':
      return Control{Action::kQuit};
    case 'f':
      return Control{Action::kFullScreen};
    case '?':
      return Control{Action::kHelp};
    case '/':  // '?' on the layouts that have it over the slash
      return shift ? std::optional<Control>(Control{Action::kHelp}) : std::nullopt;
    default:
      return std::nullopt;
  }
}

// The step nearest speed.
std::size_t NearestStep(double speed) {
  std::size_t best = 0;
  for (std::size_t i = 1; i < std::size(kSpeedSteps); ++i) {
    // The strict comparison leaves a tie with the slower step: 0.625 is 0.125 away from both 0.5
    // and 0.75, and gives 0.5.
    if (std::abs(kSpeedSteps[i] - speed) < std::abs(kSpeedSteps[best] - speed)) best = i;
  }
  return best;
}

// This text is separate from the switches above, so a key changed there needs its line changed
// here too.
constexpr ControlHelp kHelpLines[] = {
    {"Space, K", "pause and go on"},
    {"Left, Right", "5 s back, forward"},
    {"Shift+Left, Right", "1 s back, forward"},
    {"J, L", "10 s back, forward"},
    {", .", "one refresh back, forward (pauses)"},
    {"PgUp, PgDn", "previous, next chapter"},
    {"Home, 0-9", "the start, a tenth of the show each"},
    {"[ ]", "slower, faster (0.25x to 4x)"},
    {"Backspace", "normal speed"},
    {"Up, Down", "music volume"},
    {"M", "music off and on"},
    {"S, PrintScreen", "save the picture shown"},
    {"F1, ?", "the key help"},
    {"Q", "quit, as closing the window does"},
    {"F, F11, Alt+Enter", "full screen"},
    {"ESC", "the show's key: ends it at its checkpoints"},
};

}  // namespace

std::optional<Control> ControlFor(const ControlKey& key) {
  // A named key wins, and any character given with it is ignored.
  if (key.named != NamedKey::kNone) return ControlForNamed(key.named, key.shift);
  if (key.character >= 'A' && key.character <= 'Z') {
    return ControlForCharacter(static_cast<char>(key.character - 'A' + 'a'), key.shift);
  }
  return ControlForCharacter(key.character, key.shift);
}

std::optional<Control> ControlNamed(std::string_view name, double amount) {
  struct Named {
    std::string_view name;
    Action action;
    double scale;  // the amount as the control holds it
  };
  static constexpr Named kNamed[] = {
      {"playPause", Action::kPlayPause, 0},
      {"seekBy", Action::kSeekBy, 1},
      {"step", Action::kStep, 1},
      {"previousChapter", Action::kPreviousChapter, 0},
      {"nextChapter", Action::kNextChapter, 0},
      {"seekToTenth", Action::kSeekToTenth, 1},
      {"slower", Action::kSlower, 0},
      {"faster", Action::kFaster, 0},
      {"normalSpeed", Action::kNormalSpeed, 0},
      {"volumeDown", Action::kVolumeDown, 0},
      {"volumeUp", Action::kVolumeUp, 0},
      {"mute", Action::kMute, 0},
      {"help", Action::kHelp, 0},
      {"seekTo", Action::kSeekTo, 1},
      {"setVolume", Action::kSetVolume, 1},
      {"setSpeed", Action::kSetSpeed, 100},
  };
  for (const Named& n : kNamed) {
    if (n.name != name) continue;
    // Rounded first because the cast alone would cut toward zero. setSpeed with 1.25 holds 125; an
    // action with scale 0 drops its amount and holds 0.
    const double held = std::round(amount * n.scale);
    // Beyond an int's reach the amount is no amount any control takes.
    if (!(std::abs(held) < 2e9)) return std::nullopt;
    return Control{n.action, static_cast<int>(held)};
  }
  return std::nullopt;
}

bool RepeatsWhenHeld(Action action) {
  switch (action) {
    case Action::kSeekBy:
    case Action::kStep:
    case Action::kVolumeDown:
    case Action::kVolumeUp:
      return true;
    // A new action acts once a press until it is listed above.
    default:
      return false;
  }
}

double SlowerSpeed(double speed) {
  const std::size_t i = NearestStep(speed);
  // The index is unsigned, so 0 is caught before subtracting. From 1.1 the nearest step is 1.0,
  // and the result is 0.75.
  return kSpeedSteps[i == 0 ? 0 : i - 1];
}

double FasterSpeed(double speed) {
  const std::size_t i = NearestStep(speed);
  // The min holds the index at the last entry: 10 snaps to 4.0 and stays there.
  return kSpeedSteps[std::min(i + 1, std::size(kSpeedSteps) - 1)];
}

int VolumeDown(int volume) {
  // Clamping both ends also brings a volume from outside the range back into it: 5 gives 0, and
  // 130 gives 100.
  return std::clamp(volume - kVolumeStep, 0, kFullVolume);
}

int VolumeUp(int volume) {
  return std::clamp(volume + kVolumeStep, 0, kFullVolume);
}

std::span<const ControlHelp> ControlHelpLines() {
  return kHelpLines;
}

}  // namespace tarvel
