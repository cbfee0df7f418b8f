// The controls' key table, and the speed and volume steps they move through.
#include "player/controls.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace tarvel {
namespace {

// Puts a control into text as action number and amount, such as "3/-5000", so one comparison
// checks both and a failure shows readable values. An absent control becomes "none", which no real
// control can produce.
std::string Describe(const std::optional<Control>& c) {
  if (!c) return "none";
  return std::to_string(static_cast<int>(c->action)) + "/" + std::to_string(c->amount);
}

TEST(ControlTable, EachKeyIsItsControlAndOthersStayTheShows) {
  struct Case {
    ControlKey key;
    std::optional<Control> control;
  };
  // Most actions carry no amount and are expected with 0, so a stray amount from the table under
  // test fails as well.
  const auto c = [](Action a, int amount = 0) {
    return std::optional<Control>(Control{a, amount});
  };
  // A key is given by its character, by its name with character 0, or with shift as a separate
  // flag. Shift matters per key: it cuts the arrow seek from 5000 ms to 1000, turns the slash into
  // help and hands '3' and '[' back to the show, while 'K' still pauses like 'k'. The question
  // mark is help even without the flag, and Home gives the same seek as '0'.
  const Case cases[] = {
      {{' '}, c(Action::kPlayPause)},
      {{'k'}, c(Action::kPlayPause)},
      {{'K', NamedKey::kNone, true}, c(Action::kPlayPause)},
      {{0, NamedKey::kPause}, c(Action::kPlayPause)},
      {{0, NamedKey::kMediaPlayPause}, c(Action::kPlayPause)},
      {{0, NamedKey::kLeft}, c(Action::kSeekBy, -5000)},
      {{0, NamedKey::kRight}, c(Action::kSeekBy, 5000)},
      {{0, NamedKey::kLeft, true}, c(Action::kSeekBy, -1000)},
      {{0, NamedKey::kRight, true}, c(Action::kSeekBy, 1000)},
      {{'j'}, c(Action::kSeekBy, -10000)},
      {{'l'}, c(Action::kSeekBy, 10000)},
      {{','}, c(Action::kStep, -1)},
      {{'.'}, c(Action::kStep, 1)},
      {{0, NamedKey::kPageUp}, c(Action::kPreviousChapter)},
      {{0, NamedKey::kMediaPrevious}, c(Action::kPreviousChapter)},
      {{0, NamedKey::kPageDown}, c(Action::kNextChapter)},
      {{0, NamedKey::kMediaNext}, c(Action::kNextChapter)},
      {{0, NamedKey::kHome}, c(Action::kSeekToTenth, 0)},
      {{'0'}, c(Action::kSeekToTenth, 0)},
      {{'7'}, c(Action::kSeekToTenth, 7)},
      {{'['}, c(Action::kSlower)},
      {{']'}, c(Action::kFaster)},
      {{0, NamedKey::kBackspace}, c(Action::kNormalSpeed)},
      {{0, NamedKey::kUp}, c(Action::kVolumeUp)},
      {{0, NamedKey::kDown}, c(Action::kVolumeDown)},
      {{'m'}, c(Action::kMute)},
      {{'s'}, c(Action::kScreenshot)},
      {{0, NamedKey::kPrintScreen}, c(Action::kScreenshot)},
      {{0, NamedKey::kF1}, c(Action::kHelp)},
      {{'?'}, c(Action::kHelp)},
      {{'/', NamedKey::kNone, true}, c(Action::kHelp)},
      {{'q'}, c(Action::kQuit)},
      {{'f'}, c(Action::kFullScreen)},
      // The show's: letters that are no control, the slash and shifted digits and brackets.
      {{'a'}, std::nullopt},
      {{'/'}, std::nullopt},
      {{'3', NamedKey::kNone, true}, std::nullopt},
      {{'[', NamedKey::kNone, true}, std::nullopt},
      {{'\x1b'}, std::nullopt},
      {{'\r'}, std::nullopt},
  };
  for (const Case& k : cases) {
    // Many rows share one expected control, so the trace names the key that failed.
    SCOPED_TRACE(std::string("key '") + k.key.character + "' named " +
                 std::to_string(static_cast<int>(k.key.named)) + (k.key.shift ? " shifted" : ""));
    EXPECT_EQ(Describe(ControlFor(k.key)), Describe(k.control));
  }
}

// The page's player asks by name (web/player.js), with its amounts: ms, percent, a factor of the
// speed; names and amounts that are no control are nothing.
TEST(ControlTable, ThePagesNamesAreTheirControls) {
  const auto c = [](Action a, int amount = 0) {
    return std::optional<Control>(Control{a, amount});
  };
  // Amounts arrive as doubles but a control holds an int, so each is converted: 83500.4 ms becomes
  // 83500 and a speed factor of 0.25 becomes 25 percent. 1e300 and NaN have no int value, and
  // converting them is undefined in C++, so they must be turned down before the conversion.
  const struct {
    const char* name;
    double amount;
    std::optional<Control> control;
  } cases[] = {
      {"playPause", 0, c(Action::kPlayPause)},
      {"seekBy", -10000, c(Action::kSeekBy, -10000)},
      {"step", -1, c(Action::kStep, -1)},
      {"nextChapter", 0, c(Action::kNextChapter)},
      {"seekToTenth", 7, c(Action::kSeekToTenth, 7)},
      {"mute", 0, c(Action::kMute)},
      {"seekTo", 83500.4, c(Action::kSeekTo, 83500)},
      {"setVolume", 35, c(Action::kSetVolume, 35)},
      {"setSpeed", 0.25, c(Action::kSetSpeed, 25)},
      {"setSpeed", 1.5, c(Action::kSetSpeed, 150)},
      {"seekTo", 1e300, std::nullopt},
      {"seekTo", std::numeric_limits<double>::quiet_NaN(), std::nullopt},
      {"dance", 0, std::nullopt},
      {"", 0, std::nullopt},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(std::string(k.name) + " " + std::to_string(k.amount));
    EXPECT_EQ(Describe(ControlNamed(k.name, k.amount)), Describe(k.control));
  }
}

TEST(ControlSteps, SpeedMovesAStepFromTheNearestAndStopsAtTheEnds) {
  // Exact comparison of doubles works here because quarters and whole numbers have exact binary
  // forms.
  EXPECT_EQ(FasterSpeed(1.0), 1.25);
  EXPECT_EQ(SlowerSpeed(1.0), 0.75);
  EXPECT_EQ(FasterSpeed(4.0), 4.0);
  EXPECT_EQ(SlowerSpeed(0.25), 0.25);
  EXPECT_EQ(FasterSpeed(2.1), 3.0);  // off the steps: from the nearest
  double speed = 1.0;
  // Twenty calls are more than the steps there are, in either direction, so the speed must settle
  // on the end value instead of running past it or wrapping round.
  for (int i = 0; i < 20; ++i) speed = FasterSpeed(speed);
  EXPECT_EQ(speed, 4.0);
  for (int i = 0; i < 20; ++i) speed = SlowerSpeed(speed);
  EXPECT_EQ(speed, 0.25);
}

TEST(ControlSteps, VolumeStaysFromSilentToFull) {
  EXPECT_EQ(VolumeUp(100), 100);
  // A step is 10, as 100 to 90 shows below, so 95 would reach 105 and is held at 100; likewise 5
  // would fall to -5 and is held at 0.
  EXPECT_EQ(VolumeUp(95), 100);
  EXPECT_EQ(VolumeDown(5), 0);
  EXPECT_EQ(VolumeDown(100), 90);
}

}  // namespace
}  // namespace tarvel
