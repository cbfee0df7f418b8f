// Decimal numbers and comma-separated lists of the options (option_text.h).
#include "platform/runtime/option_text.h"

#include <charconv>

namespace tarvel {

bool ParseUnsigned(std::string_view s, std::uint64_t& out) {
  if (s.empty()) return false;
  const char* end = s.data() + s.size();
  auto [p, ec] = std::from_chars(s.data(), end, out);
  // Parsing stops at the first non-digit, so "12x" fails only on p != end, with out already set to
  // 12.
  return ec == std::errc{} && p == end;
}

std::vector<std::string_view> SplitCommas(std::string_view s) {
  std::vector<std::string_view> parts;
  for (;;) {
    const std::size_t comma = s.find(',');
    // With no comma left, npos takes the whole rest, so "a," gives "a" and an empty item.
    parts.push_back(s.substr(0, comma));
    if (comma == std::string_view::npos) return parts;
    s.remove_prefix(comma + 1);
  }
}

}  // namespace tarvel
