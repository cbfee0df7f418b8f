// Keyboard translation for the window machine: SDL keys to PC key codes and scan codes.
#include "machines/window/sdl_keys.h"

#include <utility>

namespace tarvel {
namespace {

constexpr KeyStroke Char(std::uint8_t code) {
  return KeyStroke{code, 0};
}
constexpr KeyStroke Extended(std::uint8_t scan) {
  return KeyStroke{0, scan};
}

// The keypad's cursor keys, as the PC gives them with Num Lock off. With Num Lock on they type
// digits, which arrive as text.
std::optional<KeyStroke> KeypadCursor(SDL_Keycode key) {
  switch (key) {
    case SDLK_KP_7:
      return Extended(71);  // Home
    case SDLK_KP_8:
      return Extended(72);  // Up
    case SDLK_KP_9:
      return Extended(73);  // PgUp
    case SDLK_KP_4:
      return Extended(75);  // Left
    case SDLK_KP_6:
      return Extended(77);  // Right
    case SDLK_KP_1:
      return Extended(79);  // End
    case SDLK_KP_2:
      return Extended(80);  // Down
    case SDLK_KP_3:
      return Extended(81);  // PgDn
    case SDLK_KP_0:
      return Extended(82);  // Ins
    case SDLK_KP_PERIOD:
      return Extended(83);  // Del
    default:
      return std::nullopt;
  }
}

// The controls' keys that give no character. The media keys reach a window only while it has the
// focus.
constexpr std::pair<SDL_Keycode, NamedKey> kNamedKeys[] = {
    {SDLK_LEFT, NamedKey::kLeft},
    {SDLK_RIGHT, NamedKey::kRight},
    {SDLK_UP, NamedKey::kUp},
    {SDLK_DOWN, NamedKey::kDown},
    {SDLK_PAGEUP, NamedKey::kPageUp},
    {SDLK_PAGEDOWN, NamedKey::kPageDown},
    {SDLK_HOME, NamedKey::kHome},
    {SDLK_BACKSPACE, NamedKey::kBackspace},
    {SDLK_F1, NamedKey::kF1},
    {SDLK_PRINTSCREEN, NamedKey::kPrintScreen},
    {SDLK_PAUSE, NamedKey::kPause},
    {SDLK_AUDIOPLAY, NamedKey::kMediaPlayPause},
    {SDLK_AUDIOPREV, NamedKey::kMediaPrevious},
    {SDLK_AUDIONEXT, NamedKey::kMediaNext},
};

// The keypad as the controls read it: with Num Lock on its digits, off its cursor keys (those
// the controls have).
std::optional<ControlKey> KeypadControlKey(SDL_Keycode key, bool num_lock, bool shift) {
  if (key >= SDLK_KP_1 && key <= SDLK_KP_9 && num_lock) {
    return ControlKey{static_cast<char>('1' + (key - SDLK_KP_1)), NamedKey::kNone, shift};
  }
  if (key == SDLK_KP_0 && num_lock) return ControlKey{'0', NamedKey::kNone, shift};
  if (num_lock) return std::nullopt;
  constexpr std::pair<SDL_Keycode, NamedKey> kCursor[] = {
      {SDLK_KP_7, NamedKey::kHome},     {SDLK_KP_8, NamedKey::kUp},
      {SDLK_KP_9, NamedKey::kPageUp},   {SDLK_KP_4, NamedKey::kLeft},
      {SDLK_KP_6, NamedKey::kRight},    {SDLK_KP_2, NamedKey::kDown},
      {SDLK_KP_3, NamedKey::kPageDown},
  };
  for (const auto& [sdl, named] : kCursor) {
    if (sdl == key) return ControlKey{0, named, shift};
  }
  return std::nullopt;
}

}  // namespace

bool IsFullScreenToggle(SDL_Keycode key, std::uint16_t mod) {
  if (key == SDLK_F11) return true;
  return (key == SDLK_RETURN || key == SDLK_KP_ENTER) && (mod & KMOD_ALT) != 0;
}

std::optional<KeyStroke> KeyStrokeForKey(SDL_Keycode key, std::uint16_t mod) {
  if (IsFullScreenToggle(key, mod)) return std::nullopt;
  if (key >= SDLK_F1 && key <= SDLK_F10) {
    return Extended(static_cast<std::uint8_t>(59 + (key - SDLK_F1)));
  }
  switch (key) {
    case SDLK_ESCAPE:
      return Char(27);
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return Char(13);
    case SDLK_BACKSPACE:
      return Char(8);
    case SDLK_TAB:
      return (mod & KMOD_SHIFT) != 0 ? Extended(15) : Char(9);
    case SDLK_F12:
      return Extended(134);
    case SDLK_HOME:
      return Extended(71);
    case SDLK_UP:
      return Extended(72);
    case SDLK_PAGEUP:
      return Extended(73);
    case SDLK_LEFT:
      return Extended(75);
    case SDLK_RIGHT:
      return Extended(77);
    case SDLK_END:
      return Extended(79);
    case SDLK_DOWN:
      return Extended(80);
    case SDLK_PAGEDOWN:
      return Extended(81);
    case SDLK_INSERT:
      return Extended(82);
    case SDLK_DELETE:
      return Extended(83);
    default:
      break;
  }
  if ((mod & KMOD_NUM) == 0) return KeypadCursor(key);
  return std::nullopt;
}

std::optional<ControlKey> ControlKeyOf(SDL_Keycode key, std::uint16_t mod) {
  if ((mod & (KMOD_CTRL | KMOD_ALT | KMOD_GUI)) != 0) return std::nullopt;
  const bool shift = (mod & KMOD_SHIFT) != 0;
  if (key >= 0x20 && key < 0x7f) return ControlKey{static_cast<char>(key), NamedKey::kNone, shift};
  for (const auto& [sdl, named] : kNamedKeys) {
    if (sdl == key) return ControlKey{0, named, shift};
  }
  return KeypadControlKey(key, (mod & KMOD_NUM) != 0, shift);
}

std::optional<Control> ControlForKey(SDL_Keycode key, std::uint16_t mod) {
  const std::optional<ControlKey> control = ControlKeyOf(key, mod);
  return control ? ControlFor(*control) : std::nullopt;
}

void AppendTextStrokes(std::string_view text, std::vector<KeyStroke>& keys) {
  for (char c : text) {
    auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7f) keys.push_back(Char(byte));
  }
}

}  // namespace tarvel
