// The flash report of the whole show, pinned: which one-second windows fail and why.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/flash_report_run.h"
#include "app/flash_report_text.h"
#include "display/flash_reducer.h"
#include "show/scene_table.h"
#include "tests/support/test_support.h"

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

FlashReport Report(const FlashReportChoices& choices) {
  std::FILE* text = std::tmpfile();
  EXPECT_NE(text, nullptr);
  if (text == nullptr) return {};
  const FlashReport report = RunFlashReport(text, choices);
  std::fclose(text);
  EXPECT_EQ(report.refreshes, 15344u);
  return report;
}

std::vector<std::string> Bursts(int transitions) {
  const FlashReport report = Report({.transitions = transitions});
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

// What --flash-report prints: no window fails; every flash over a quarter of a field, a burst:
// the title cards' one flash, the days' two or two and a half, the farewell's one and a half.
// These bursts make the warning due (kFlashWarning).
TEST(FlashReport, TheShowsReportNamesItsBursts) {
  EXPECT_EQ(FlashReportText(Report({.transitions = kBurstTransitions}), ShowChapters()),
            "burst  0:00.016-0:00.450  titles     general  1.0 flashes  area 1.00\n"
            "burst  0:05.433-0:05.483  titles     general  1.0 flashes  area 1.00\n"
            "burst  0:09.466-0:09.516  titles     general  1.0 flashes  area 1.00\n"
            "burst  0:15.316-0:15.366  titles     general  1.0 flashes  area 0.99\n"
            "burst  0:21.083-0:21.183  day0       general  2.5 flashes  area 1.00\n"
            "burst  0:21.100-0:21.183  day0       red      2.0 flashes  area 1.00\n"
            "burst  0:34.916-0:35.016  day1       general  2.0 flashes  area 1.00\n"
            "burst  0:34.933-0:35.016  day1       red      2.0 flashes  area 0.96\n"
            "burst  0:53.316-0:53.416  day2       general  2.0 flashes  area 1.00\n"
            "burst  0:53.316-0:53.416  day2       red      1.0 flashes  area 0.96\n"
            "burst  1:08.416-1:08.533  day3       general  2.5 flashes  area 1.00\n"
            "burst  1:08.416-1:08.516  day3       red      2.0 flashes  area 1.00\n"
            "burst  1:24.783-1:24.883  day4       general  2.0 flashes  area 1.00\n"
            "burst  1:24.783-1:24.883  day4       red      1.0 flashes  area 0.96\n"
            "burst  1:51.533-1:52.600  day4       general  2.0 flashes  area 1.00\n"
            "burst  1:52.483-1:52.583  day5       red      2.0 flashes  area 1.00\n"
            "burst  2:21.316-2:21.416  day6       general  2.0 flashes  area 1.00\n"
            "burst  2:21.316-2:21.400  day6       red      1.0 flashes  area 0.96\n"
            "burst  2:37.416-2:37.533  day7       general  2.0 flashes  area 1.00\n"
            "burst  2:37.416-2:37.516  day7       red      2.0 flashes  area 1.00\n"
            "burst  2:58.716-2:58.816  dayx       general  2.0 flashes  area 1.00\n"
            "burst  2:58.716-2:58.816  dayx       red      1.0 flashes  area 0.96\n"
            "burst  3:19.166-3:20.233  greetings  general  2.0 flashes  area 1.00\n"
            "burst  3:19.183-3:19.266  greetings  red      2.0 flashes  area 1.00\n"
            "burst  4:14.433-4:15.450  greetings  general  1.5 flashes  area 1.00\n"
            "no window fails the general or red flash thresholds; 25 bursts, at most 2.5 flashes a "
            "second\n");
}

// The reduced-flash display holds the pinned spans, made again here from the report; with them
// no flash covers a quarter of a field, and no window fails.
TEST(FlashReport, TheHoldsAreTheBurstsAndLeaveNone) {
  const FlashReport report = Report({.transitions = kBurstTransitions});
  const std::vector<RefreshSpan> holds = HeldSpans(FlashBursts(report));
  EXPECT_EQ(holds, std::vector<RefreshSpan>(ShowFlashHolds().begin(), ShowFlashHolds().end()));
  EXPECT_FALSE(holds.empty());
  const FlashReport reduced = Report({.transitions = kBurstTransitions, .reduce_flashes = true});
  EXPECT_EQ(reduced.windows, std::vector<FlashWindow>{});
  EXPECT_EQ(FlashReportText(reduced, ShowChapters()),
            "no window fails the general or red flash thresholds; no bursts\n");
}

// The bursts make the warning due: --help, the README, the man page, the metainfo and the page's
// start carry it word for word.
TEST(FlashReport, TheWarningIsWhereItIsDue) {
  ASSERT_FALSE(ShowFlashHolds().empty());
  for (const char* file : {"README.md", "packaging/tarvel.6",
                           "packaging/io.github.tarvel.Tarvel.metainfo.xml.in", "web/index.html"}) {
    std::string path = TARVEL_SOURCE_DIR;
    path += '/';
    path += file;
    EXPECT_NE(testing::Slurp(path).find(kFlashWarning), std::string::npos) << file;
  }
}

}  // namespace
}  // namespace tarvel
