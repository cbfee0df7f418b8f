// Text from the command line or the file system as it goes into a one-line message: control
// characters and backslashes become escapes (\n, \t, \r, \\, \xNN), so that a message stays one
// line whatever it echoes. Header-only: the video module, which links nothing of ours, uses it
// too.
#pragma once

#include <string>
#include <string_view>

namespace tarvel {

inline std::string Printable(std::string_view s) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(s.size());
  for (const char c : s) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\r') {
      out += "\\r";
    } else if (u < 0x20 || u == 0x7f) {
      out += "\\x";
      out += kHex[u >> 4];
      out += kHex[u & 15];
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace tarvel
