// Chapter lookups and show times as written.
#include "player/chapters.h"

#include <algorithm>
#include <cstdio>

namespace tarvel {
namespace {

// Digits only, at most max_digits of them; the value, or nullopt.
std::optional<std::uint64_t> Digits(std::string_view s, std::size_t max_digits) {
  // The length limit keeps the sum below from overflowing, as the longest run a caller allows is
  // 12 digits. Empty input is refused, so ":30" has no valid minutes.
  if (s.empty() || s.size() > max_digits) return std::nullopt;
  std::uint64_t v = 0;
  for (const char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return v;
}

}  // namespace

// A binary search, so the table must be sorted by start_ms. It finds the first chapter starting
// after t_ms and steps back one: with starts 0, 21090 and 40000, a t_ms of 21090 gives the second.
// The result points into the caller's table.
const Chapter* ChapterAt(std::span<const Chapter> chapters, std::uint64_t t_ms) {
  if (chapters.empty()) return nullptr;
  const auto after =
      std::upper_bound(chapters.begin(), chapters.end(), t_ms,
                       [](std::uint64_t t, const Chapter& c) { return t < c.start_ms; });
  return after == chapters.begin() ? &chapters.front() : &*(after - 1);
}

std::uint64_t PreviousChapterStart(std::span<const Chapter> chapters, std::uint64_t t_ms,
                                   std::uint64_t grace_ms) {
  const Chapter* at = ChapterAt(chapters, t_ms);
  if (at == nullptr) return 0;
  // The min keeps the unsigned difference at 0 when t_ms lies before the first start, and the
  // front test keeps at - 1 inside the table. With a start at 21090 and a grace of 1000, 22090
  // goes to 21090, but 22089 goes to the chapter before.
  if (t_ms - std::min(t_ms, at->start_ms) >= grace_ms || at == &chapters.front())
    return at->start_ms;
  return (at - 1)->start_ms;
}

std::optional<std::uint64_t> NextChapterStart(std::span<const Chapter> chapters,
                                              std::uint64_t t_ms) {
  for (const Chapter& c : chapters) {
    if (c.start_ms > t_ms) return c.start_ms;
  }
  return std::nullopt;
}

std::optional<std::uint64_t> ParseShowTime(std::string_view text,
                                           std::span<const Chapter> chapters) {
  // Names are tried first, so a name made of digits would win over the number.
  for (const Chapter& c : chapters) {
    if (c.name == text) return c.start_ms;
  }
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos) return Digits(text, 12);
  const auto minutes = Digits(text.substr(0, colon), 6);
  std::string_view rest = text.substr(colon + 1);
  std::string_view fraction;
  if (const std::size_t dot = rest.find('.'); dot != std::string_view::npos) {
    fraction = rest.substr(dot + 1);
    rest = rest.substr(0, dot);
    // Refused here because further down an empty fraction means that no dot was written.
    if (fraction.empty()) return std::nullopt;
  }
  const auto seconds = rest.size() == 2 ? Digits(rest, 2) : std::nullopt;
  std::uint64_t ms = 0;
  if (!fraction.empty()) {
    const auto digits = Digits(fraction, 3);
    if (!digits) return std::nullopt;
    ms = *digits;
    // Pads to three decimals: "5" becomes 500 and "05" becomes 50.
    for (std::size_t i = fraction.size(); i < 3; ++i) ms *= 10;
  }
  if (!minutes || !seconds || *seconds >= 60) return std::nullopt;
  return (*minutes * 60 + *seconds) * 1000 + ms;
}

std::string FormatShowTime(std::uint64_t t_ms) {
  char text[40];
  std::snprintf(text, sizeof text, "%llu:%02llu.%03llu",
                static_cast<unsigned long long>(t_ms / 60000),
                static_cast<unsigned long long>(t_ms / 1000 % 60),
                static_cast<unsigned long long>(t_ms % 1000));
  return text;
}

}  // namespace tarvel
