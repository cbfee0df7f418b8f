// The scene order of the show.
#include "show/scene_table.h"

#include "days/days.h"
#include "titles/titles.h"

namespace tarvel {
namespace {

// Only three gaps differ from 2000 ms: 555 ms after day 0, none after day 4 and day X. The
// greetings are the last scene and are followed by no check.
constexpr Scene kScenes[] = {
    {1, "PlayTitles", PlayTitles, 0, true},
    {2, "PlayDay0", PlayDay0, 555, true},
    {3, "PlayDay1", PlayDay1, 2000, true},
    {4, "PlayDay2", PlayDay2, 2000, true},
};

}  // namespace

std::span<const Scene> ShowScenes() {
  return kScenes;
}

}  // namespace tarvel
