// The flash report of the whole show, pinned: which one-second windows fail and why.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/flash_report_run.h"

namespace tarvel {
namespace {

std::string Describe(const FlashBurst& b) {
  char line[128];
  std::snprintf(line, sizeof line, "%llu-%llu %s %d %.2f",
                static_cast<unsigned long long>(RefreshStartMs(b.first_refresh)),
                static_cast<unsigned long long>(RefreshStartMs(b.end_refresh)),
                b.kind == FlashKind::kGeneral ? "general" : "red", b.transitions, b.area);
  return line;
}

std::vector<std::string> Bursts(int transitions) {
  std::FILE* text = std::tmpfile();
  EXPECT_NE(text, nullptr);
  if (text == nullptr) return {};
  const FlashReport report = RunFlashReport(text, transitions);
  std::fclose(text);
  EXPECT_EQ(report.refreshes, 15344u);
  std::vector<std::string> seen;
  for (const FlashBurst& b : FlashBursts(report)) seen.push_back(Describe(b));
  return seen;
}

// No one-second window of the show holds more than three flashes over a quarter of a field.
TEST(FlashReport, NoWindowOfTheShowFails) {
  EXPECT_EQ(Bursts(kFailingTransitions), std::vector<std::string>{});
}

// How near it comes: the windows where two flashes or more are seen over a quarter of a field
// (start and end ms of the run of windows, kind, most transitions, largest area). Each day
// opens with its run of colours, shown as bands of three or four colours a refresh.
TEST(FlashReport, TheDaysOpenWithTwoFlashes) {
  EXPECT_EQ(Bursts(4), (std::vector<std::string>{
                           "20166-22116 general 5 1.00", "20183-22116 red 4 0.25",
                           "34000-35933 general 4 1.00", "34016-35950 red 4 0.30",
                           "52400-54333 general 4 0.81", "67483-69433 general 5 1.00",
                           "67516-69450 red 4 0.39", "83866-85800 general 4 0.86",
                           "111566-113500 general 4 1.00", "111583-113516 red 4 0.33",
                           "140400-142333 general 4 0.61", "156500-158433 general 4 1.00",
                           "156516-158450 red 4 0.30", "177800-179733 general 4 0.81",
                           "198250-200183 general 4 1.00", "198266-200200 red 4 0.30"}));
}

}  // namespace
}  // namespace tarvel
