// The report's lines.
#include "app/flash_report_text.h"

#include <algorithm>
#include <cstdio>

namespace tarvel {
namespace {

// Turns a flash analysis into text: the failing windows, then the bursts, then one summary line.
// FlashReportText picks what to print and works out its times, and Line lays out one row and looks
// up the chapter at at_ms. Counts stay in transitions until they are printed, when two make one
// flash, so 5 prints as 2.5.
std::string Line(const char* what, const std::string& when, std::uint64_t at_ms,
                 std::span<const Chapter> chapters, FlashKind kind, int transitions, double area) {
  const Chapter* chapter = ChapterAt(chapters, at_ms);
  const std::string_view name = chapter != nullptr ? chapter->name : "-";
  char line[160];
  // A string_view need not end in a null, so the name goes in with its length as the precision.
  std::snprintf(line, sizeof line, "%-5s  %-17s  %-9.*s  %-7s  %.1f flashes  area %.2f\n", what,
                when.c_str(), static_cast<int>(name.size()), name.data(),
                kind == FlashKind::kGeneral ? "general" : "red", transitions / 2.0, area);
  return line;
}

}  // namespace

std::string FlashReportText(const FlashReport& report, std::span<const Chapter> chapters) {
  std::string text;
  int failing = 0, most = 0;
  for (const FlashWindow& w : report.windows) {
    // The analysis may hold windows below the failing count; they get no line here, yet
    // FlashBursts still reads the whole report.
    if (w.transitions < kFailingTransitions) continue;
    ++failing;
    const std::uint64_t at = RefreshStartMs(w.first_refresh);
    text += Line("fail", FormatShowTime(at), at, chapters, w.kind, w.transitions, w.area);
  }
  const std::vector<FlashBurst> bursts = FlashBursts(report);
  for (const FlashBurst& b : bursts) {
    most = std::max(most, b.transitions);
    const std::uint64_t from = RefreshStartMs(b.first_transition);
    // The end is the start of the refresh after the last transition, so a burst within one refresh
    // still has a length.
    const std::string when =
        FormatShowTime(from) + "-" + FormatShowTime(RefreshStartMs(b.last_transition + 1));
    // The beam draws a refresh over its period: its transition was drawn by the period's end,
    // after the scene that drew it had begun.
    text += Line("burst", when, RefreshStartMs(b.first_transition + 1) - 1, chapters, b.kind,
                 b.transitions, b.area);
  }
  char summary[200];
  if (failing == 0) {
    std::snprintf(summary, sizeof summary, "no window fails the general or red flash thresholds");
  } else {
    std::snprintf(summary, sizeof summary,
                  "%d one-second windows fail the general or red flash thresholds", failing);
  }
  // Appended before the buffer is written again for the bursts.
  text += summary;
  if (bursts.empty()) {
    text += "; no bursts\n";
  } else {
    std::snprintf(summary, sizeof summary, "; %zu bursts, at most %.1f flashes a second\n",
                  bursts.size(), most / 2.0);
    text += summary;
  }
  return text;
}

}  // namespace tarvel
