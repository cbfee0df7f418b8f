// The key translation of the window: key codes, extended keys, text.
#include "machines/window/sdl_keys.h"

#include "tests/machines/window/window_fixture.h"

namespace tarvel {
namespace {

// Of the two numbers in a stroke one is always zero here: Escape gives code 27 and scan 0, F1
// gives code 0 and scan 59. Shift moves Tab from the first kind to the second, from 9 and 0 to 0
// and 15.
TEST(SdlKeys, KeysGiveCodesOrExtendedScanCodes) {
  struct Case {
    SDL_Keycode key;
    std::uint16_t mod;
    std::uint8_t code;
    std::uint8_t scan;
  };
  // The keypad rows have Num Lock off, so 8 and the period must give the same scans as Up (72) and
  // Delete (83).
  const Case cases[] = {
      {SDLK_ESCAPE, KMOD_NONE, 27, 0},   {SDLK_RETURN, KMOD_NONE, 13, 0},
      {SDLK_KP_ENTER, KMOD_NONE, 13, 0}, {SDLK_BACKSPACE, KMOD_NONE, 8, 0},
      {SDLK_TAB, KMOD_NONE, 9, 0},       {SDLK_TAB, KMOD_LSHIFT, 0, 15},
      {SDLK_F1, KMOD_NONE, 0, 59},       {SDLK_F5, KMOD_NONE, 0, 63},
      {SDLK_F10, KMOD_NONE, 0, 68},      {SDLK_F12, KMOD_NONE, 0, 134},
      {SDLK_HOME, KMOD_NONE, 0, 71},     {SDLK_UP, KMOD_NONE, 0, 72},
      {SDLK_PAGEUP, KMOD_NONE, 0, 73},   {SDLK_LEFT, KMOD_NONE, 0, 75},
      {SDLK_RIGHT, KMOD_NONE, 0, 77},    {SDLK_END, KMOD_NONE, 0, 79},
      {SDLK_DOWN, KMOD_NONE, 0, 80},     {SDLK_PAGEDOWN, KMOD_NONE, 0, 81},
      {SDLK_INSERT, KMOD_NONE, 0, 82},   {SDLK_DELETE, KMOD_NONE, 0, 83},
      {SDLK_KP_8, KMOD_NONE, 0, 72},     {SDLK_KP_PERIOD, KMOD_NONE, 0, 83},
  };
  for (const Case& c : cases) {
    auto stroke = KeyStrokeForKey(c.key, c.mod);
    // Stops the test at a key without a stroke, since the lines below read through the optional.
    ASSERT_TRUE(stroke.has_value()) << SDL_GetKeyName(c.key);
    EXPECT_EQ(stroke->code, c.code) << SDL_GetKeyName(c.key);
    EXPECT_EQ(stroke->scan, c.scan) << SDL_GetKeyName(c.key);
  }
}

TEST(SdlKeys, TextKeysAndWindowKeysGiveNoStroke) {
  // Printable keys arrive as text; F11 and Alt+Enter belong to the window; with Num Lock on the
  // keypad types digits (as text).
  EXPECT_FALSE(KeyStrokeForKey(SDLK_a, KMOD_NONE));
  EXPECT_FALSE(KeyStrokeForKey(SDLK_SPACE, KMOD_NONE));
  EXPECT_FALSE(KeyStrokeForKey(SDLK_LSHIFT, KMOD_LSHIFT));
  EXPECT_FALSE(KeyStrokeForKey(SDLK_F11, KMOD_NONE));
  // Either Alt takes Enter away from the show; without a modifier both Enter keys give code 13.
  EXPECT_FALSE(KeyStrokeForKey(SDLK_RETURN, KMOD_LALT));
  EXPECT_FALSE(KeyStrokeForKey(SDLK_KP_ENTER, KMOD_RALT));
  EXPECT_FALSE(KeyStrokeForKey(SDLK_KP_8, KMOD_NUM));

  // The toggle claims the combinations refused a stroke above, so one key press never does both.
  // Ctrl is no substitute for Alt.
  EXPECT_TRUE(IsFullScreenToggle(SDLK_F11, KMOD_NONE));
  EXPECT_TRUE(IsFullScreenToggle(SDLK_RETURN, KMOD_LALT));
  EXPECT_FALSE(IsFullScreenToggle(SDLK_RETURN, KMOD_LCTRL));
}

TEST(SdlKeys, TheKeypadIsTheControlsOfItsDigitsOrItsCursorKeys) {
  struct Case {
    SDL_Keycode key;
    std::uint16_t mod;
    // Empty where the key must give no control at all; amount is then not looked at.
    std::optional<Action> action;
    // The tenth to go to for kSeekToTenth, signed milliseconds for kSeekBy, and 0 for the others.
    int amount;
  };
  const Case cases[] = {
      {SDLK_KP_0, KMOD_NUM, Action::kSeekToTenth, 0},
      {SDLK_KP_5, KMOD_NUM, Action::kSeekToTenth, 5},
      {SDLK_KP_9, KMOD_NUM, Action::kSeekToTenth, 9},
      {SDLK_KP_7, KMOD_NONE, Action::kSeekToTenth, 0},  // Home
      {SDLK_KP_4, KMOD_NONE, Action::kSeekBy, -5000},
      {SDLK_KP_6, KMOD_LSHIFT, Action::kSeekBy, 1000},
      {SDLK_KP_3, KMOD_NONE, Action::kNextChapter, 0},
      {SDLK_KP_8, KMOD_NONE, Action::kVolumeUp, 0},
      {SDLK_KP_5, KMOD_NONE, std::nullopt, 0},  // no cursor key
      {SDLK_KP_1, KMOD_NONE, std::nullopt, 0},  // End is the show's
      {SDLK_KP_2, KMOD_NUM | KMOD_LCTRL, std::nullopt, 0},
  };
  for (const Case& c : cases) {
    const std::optional<Control> control = ControlForKey(c.key, c.mod);
    // Both must be present or both absent, which makes reading c.action below valid once control
    // is known to hold a value.
    ASSERT_EQ(control.has_value(), c.action.has_value()) << SDL_GetKeyName(c.key) << " " << c.mod;
    if (!control) continue;
    EXPECT_EQ(control->action, *c.action) << SDL_GetKeyName(c.key) << " " << c.mod;
    EXPECT_EQ(control->amount, c.amount) << SDL_GetKeyName(c.key) << " " << c.mod;
  }
}

TEST(SdlKeys, TextGivesPrintableAsciiOnly) {
  std::vector<KeyStroke> keys;
  // The umlaut is two bytes, and neither may leave a stroke: seven bytes go in and four strokes
  // come out, in the order typed.
  AppendTextStrokes("A~ \xc3\xa4z\t", keys);  // a UTF-8 umlaut and a tab are dropped
  EXPECT_EQ(CodesOf(keys), (Codes{{'A', 0}, {'~', 0}, {' ', 0}, {'z', 0}}));
}

}  // namespace
}  // namespace tarvel
