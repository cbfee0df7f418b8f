// The scene order of the show, and its chapters.
#include "show/scene_table.h"

#include <array>

#include "days/days.h"
#include "greetings/greetings.h"
#include "titles/titles.h"

namespace tarvel {
namespace {

// Only three gaps differ from 2000 ms: 555 ms after day 0, none after day 4 and day X. The
// greetings are the last scene and are followed by no check.
constexpr Scene kScenes[] = {
    {1, "PlayTitles", PlayTitles, 0, true, "titles", "Titles", 0},
    {2, "PlayDay0", PlayDay0, 555, true, "day0", "Day 0", 21090},
    {3, "PlayDay1", PlayDay1, 2000, true, "day1", "Day 1", 34920},
    {4, "PlayDay2", PlayDay2, 2000, true, "day2", "Day 2", 53319},
    {5, "PlayDay3", PlayDay3, 2000, true, "day3", "Day 3", 68429},
    {6, "PlayDay4", PlayDay4, 0, true, "day4", "Day 4", 84786},
    {7, "PlayDay5", PlayDay5, 2000, true, "day5", "Day 5", 112495},
    {8, "PlayDay6", PlayDay6, 2000, true, "day6", "Day 6", 141318},
    {9, "PlayDay7", PlayDay7, 2000, true, "day7", "Day 7", 157427},
    {10, "PlayDayX", PlayDayX, 0, true, "dayx", "Day X", 178719},
    {11, "PlayGreetings", PlayGreetings, 0, false, "greetings", "Greetings", 199176},
};
constexpr std::size_t kSceneCount = std::size(kScenes);

constexpr std::array<Chapter, kSceneCount> MakeChapters() {
  std::array<Chapter, kSceneCount> chapters{};
  for (std::size_t i = 0; i < kSceneCount; ++i) {
    const std::uint64_t end = i + 1 < kSceneCount ? kScenes[i + 1].start_ms : kShowLengthMs;
    chapters[i] = Chapter{kScenes[i].chapter, kScenes[i].label, kScenes[i].start_ms, end};
  }
  return chapters;
}
constexpr std::array<Chapter, kSceneCount> kChapters = MakeChapters();

}  // namespace

std::span<const Scene> ShowScenes() {
  return kScenes;
}

std::span<const Chapter> ShowChapters() {
  return kChapters;
}

}  // namespace tarvel
