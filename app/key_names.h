// The names a key can be given on a command line or in a page's address to type it at a show
// time (--keys, ?keys): esc, enter, space, tab, backspace, a-z, 0-9, f1-f12, the cursor and
// editing keys, or a key code of two or more digits;
// in any case.
#pragma once

#include <optional>
#include <string_view>

#include "platform/runtime/machine.h"

namespace tarvel {

// The stroke a name stands for: a character code, or 0 with the scan code of an extended key.
std::optional<KeyStroke> KeyByName(std::string_view name);

}  // namespace tarvel
