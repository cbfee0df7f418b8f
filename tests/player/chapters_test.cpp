// Chapters and show times as a viewer writes them, over a small table of the show's shape.
#include "player/chapters.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/runtime/machine.h"
#include "player/seek.h"

namespace tarvel {
namespace {

// Each chapter ends where the next begins, so a time on the boundary, such as 21090, has to belong
// to the later one.
constexpr Chapter kTable[] = {
    {"titles", "Titles", 0, 21090},
    {"day0", "Day 0", 21090, 34920},
    {"greetings", "Greetings", 34920, 50000},
};

TEST(ShowTime, ReadsMillisecondsMinutesAndChapterNames) {
  // Digits after the point are a decimal fraction of a second, not a count of milliseconds: .5 is
  // 500 ms, .05 is 50 and .005 is 5.
  const struct {
    const char* text;
    std::uint64_t ms;
  } good[] = {
      {"0", 0},           {"83500", 83500},    {"1:23", 83000},      {"1:23.5", 83500},
      {"1:23.05", 83050}, {"1:23.005", 83005}, {"0:00.001", 1},      {"4:15.724", 255724},
      {"10:00", 600000},  {"day0", 21090},     {"greetings", 34920},
  };
  for (const auto& c : good) {
    EXPECT_EQ(ParseShowTime(c.text, kTable), c.ms) << c.text;
  }
  // Seconds take exactly two digits below 60, the fraction one to three; names match in case, and
  // blanks are not trimmed.
  for (const char* bad : {"", "-1", "1:2", "1:60", "1:23.", "1:23.1234", ":23", "1:23:45", "1.5",
                          "Day0", "day 0", " 5", "5 ", "1:2x", "99999999999999"}) {
    EXPECT_EQ(ParseShowTime(bad, kTable), std::nullopt) << bad;
  }
}

TEST(ShowTime, PrintsAsMinutesSecondsAndMilliseconds) {
  EXPECT_EQ(FormatShowTime(0), "0:00.000");
  EXPECT_EQ(FormatShowTime(255725), "4:15.725");
  EXPECT_EQ(FormatShowTime(600001), "10:00.001");
  // What it prints it reads back.
  EXPECT_EQ(ParseShowTime(FormatShowTime(83500), kTable), 83500u);
}

TEST(Chapters, LookupsForTheControls) {
  EXPECT_EQ(ChapterAt(kTable, 0)->name, "titles");
  EXPECT_EQ(ChapterAt(kTable, 21089)->name, "titles");
  EXPECT_EQ(ChapterAt(kTable, 21090)->name, "day0");
  EXPECT_EQ(ChapterAt(kTable, 99999)->name, "greetings");
  EXPECT_EQ(ChapterAt({}, 5), nullptr);

  // Back: to the start of the chapter under way, or past it to the one before when just begun.
  EXPECT_EQ(PreviousChapterStart(kTable, 30000), 21090u);
  // Under 1000 ms into a chapter counts as just begun, so 999 goes back to the titles and 1000
  // only to the start of day0.
  EXPECT_EQ(PreviousChapterStart(kTable, 21090 + 999), 0u);
  EXPECT_EQ(PreviousChapterStart(kTable, 21090 + 1000), 21090u);
  // With no chapter before the first, going back stops at 0.
  EXPECT_EQ(PreviousChapterStart(kTable, 300), 0u);

  EXPECT_EQ(NextChapterStart(kTable, 0), 21090u);
  EXPECT_EQ(NextChapterStart(kTable, 21090), 34920u);
  EXPECT_EQ(NextChapterStart(kTable, 34920), std::nullopt);
}

TEST(Seek, TargetsStayInTheShowAndTheRequestCarriesThem) {
  EXPECT_EQ(SeekTarget(3000, -5000, 255725), 0u);
  EXPECT_EQ(SeekTarget(3000, 5000, 255725), 8000u);
  // 255000 + 10000 overshoots the length, so the target is the last millisecond inside the show,
  // one less than the length.
  EXPECT_EQ(SeekTarget(255000, 10000, 255725), 255724u);
  try {
    // SeekTo leaves by throwing; coming back from it at all is the failure.
    SeekTo(1234);
    FAIL() << "SeekTo returned";
  } catch (const SeekRequest& seek) {
    EXPECT_EQ(seek.target_ms, 1234u);
  }
}

}  // namespace
}  // namespace tarvel
