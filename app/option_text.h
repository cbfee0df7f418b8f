// The pieces the command line's and the page's options are written in: decimal numbers (show
// times, counts) and lists (comma-separated; the address's items between '&').
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace tarvel {

// A decimal number of digits alone: no sign, no spaces, nothing after it; false otherwise or when
// it does not fit.
bool ParseUnsigned(std::string_view s, std::uint64_t& out);

// A decimal number as C++ writes one, whatever the locale: an optional minus, digits with an
// optional point (at least one digit), an optional exponent; no plus, spaces, hex, inf or nan.
// False otherwise; a number out of range reads as a huge or a tiny one.
bool ParseDecimal(std::string_view s, double& out);

// The items between the separators, each a view into s; a text without one is one item.
std::vector<std::string_view> SplitAt(std::string_view s, char separator);
inline std::vector<std::string_view> SplitCommas(std::string_view s) {
  return SplitAt(s, ',');
}

}  // namespace tarvel
