// Keyboard translation for the window machine: SDL key and text events to the key strokes the
// show reads, and the keys the window keeps for itself. Pure functions, no display needed.
#pragma once

#include <SDL.h>

#include <optional>
#include <string_view>
#include <vector>

#include "platform/runtime/machine.h"
#include "player/controls.h"

namespace tarvel {

// Keys the window takes for itself (F11, Alt+Enter): they toggle full screen and never reach the
// show.
bool IsFullScreenToggle(SDL_Keycode key, std::uint16_t mod);

// The stroke a key press gives, for the keys that produce no text: ESC, Enter, Backspace, Tab and
// the extended keys (code 0 with the scan code). Printable characters come from text input
// instead (they follow shift and the keyboard layout), so they give nothing here.
std::optional<KeyStroke> KeyStrokeForKey(SDL_Keycode key, std::uint16_t mod);

// The key as the controls' table reads it (player/controls.h): SDL gives a character key as the
// character it types without Shift on the layout. None for a key pressed with Ctrl, Alt or the
// system key, and for the keys the table has no name for.
std::optional<ControlKey> ControlKeyOf(SDL_Keycode key, std::uint16_t mod);
// The control a key press is (ControlFor of its ControlKeyOf), or none: the show's.
std::optional<Control> ControlForKey(SDL_Keycode key, std::uint16_t mod);

// The strokes for typed text: one per printable ASCII character; anything else is dropped.
void AppendTextStrokes(std::string_view text, std::vector<KeyStroke>& keys);

}  // namespace tarvel
