// The scene order of the show.
#include "show/scene_table.h"

#include "days/days.h"
#include "greetings/greetings.h"
#include "titles/titles.h"

namespace tarvel {
namespace {

// Only three gaps differ from 2000 ms: 555 ms after day 0, none after day 4 and day X. The
// greetings are the last scene and are followed by no check.
constexpr Scene kScenes[] = {
    {1, "PlayTitles", PlayTitles, 0, true},         {2, "PlayDay0", PlayDay0, 555, true},
    {3, "PlayDay1", PlayDay1, 2000, true},          {4, "PlayDay2", PlayDay2, 2000, true},
    {5, "PlayDay3", PlayDay3, 2000, true},          {6, "PlayDay4", PlayDay4, 0, true},
    {7, "PlayDay5", PlayDay5, 2000, true},          {8, "PlayDay6", PlayDay6, 2000, true},
    {9, "PlayDay7", PlayDay7, 2000, true},          {10, "PlayDayX", PlayDayX, 0, true},
    {11, "PlayGreetings", PlayGreetings, 0, false},
};

}  // namespace

std::span<const Scene> ShowScenes() {
  return kScenes;
}

}  // namespace tarvel
