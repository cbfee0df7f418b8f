// Key names and the strokes they stand for.
#include "app/key_names.h"

#include <cstdint>
#include <string>

#include "app/option_text.h"

namespace tarvel {
namespace {

struct NamedKey {
  std::string_view name;
  KeyStroke key;
};

constexpr NamedKey kNamedKeys[] = {
    {"esc", {27, 0}},      {"enter", {13, 0}}, {"space", {32, 0}}, {"tab", {9, 0}},
    {"backspace", {8, 0}}, {"f11", {0, 133}},  {"f12", {0, 134}},  {"home", {0, 71}},
    {"up", {0, 72}},       {"pgup", {0, 73}},  {"left", {0, 75}},  {"right", {0, 77}},
    {"end", {0, 79}},      {"down", {0, 80}},  {"pgdn", {0, 81}},  {"ins", {0, 82}},
    {"del", {0, 83}},
};

}  // namespace

std::optional<KeyStroke> KeyByName(std::string_view typed) {
  // Names are taken in any case (ESC, F11, A): a letter types its lower-case character.
  std::string name(typed);
  for (char& c : name) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  for (const NamedKey& k : kNamedKeys) {
    if (name == k.name) return k.key;
  }
  if (name.size() == 1 &&
      ((name[0] >= 'a' && name[0] <= 'z') || (name[0] >= '0' && name[0] <= '9')))
    return KeyStroke{static_cast<std::uint8_t>(name[0]), 0};
  std::uint64_t n = 0;
  if (name.size() >= 2 && name[0] == 'f' && ParseUnsigned(std::string_view(name).substr(1), n) &&
      n >= 1 && n <= 10)
    return KeyStroke{0, static_cast<std::uint8_t>(58 + n)};
  // Two or more digits: a key code (a single digit is that character).
  if (name.size() >= 2 && ParseUnsigned(name, n) && n <= 255)
    return KeyStroke{static_cast<std::uint8_t>(n), 0};
  return std::nullopt;
}

}  // namespace tarvel
