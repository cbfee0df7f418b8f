// The scene fixture: the table of what each scene leaves, the hand-over, and phase tables.
#include "tests/support/scene_fixture.h"

#include <gtest/gtest.h>

#include <array>
#include <charconv>
#include <sstream>

namespace tarvel::testing {
namespace {

// Day 4 leaves in Size the last value its smoke drew from the never-seeded generator; the day's
// own test checks that it is that draw.
constexpr std::array<SceneEnd, 11> kSceneEnds = {{
    {"PlayTitles", "ManX=0 ManY=0 PropX=7 PropY=331 LegA=0 LegB=0 Step=0 Size=5 Aux=0"},
    {"PlayDay0", "ManX=-30 ManY=385 PropX=230 PropY=370 LegA=10 LegB=12 Step=10 Size=30 Aux=50"},
    {"PlayDay1", "ManX=345 ManY=410 PropX=185 PropY=370 LegA=10 LegB=12 Step=7 Size=30 Aux=50"},
    {"PlayDay2", "ManX=342 ManY=388 PropX=230 PropY=420 LegA=10 LegB=12 Step=4 Size=30 Aux=150"},
    {"PlayDay3", "ManX=364 ManY=350 PropX=230 PropY=360 LegA=10 LegB=12 Step=18 Size=30 Aux=250"},
    {"PlayDay4", "ManX=295 ManY=330 PropX=230 PropY=370 LegA=10 LegB=12 Step=10 Size=28 Aux=360"},
    {"PlayDay5", "ManX=375 ManY=410 PropX=230 PropY=447 LegA=10 LegB=12 Step=7 Size=3 Aux=378"},
    {"PlayDay6", "ManX=390 ManY=400 PropX=230 PropY=370 LegA=10 LegB=12 Step=7 Size=30 Aux=555"},
    {"PlayDay7", "ManX=526 ManY=413 PropX=531 PropY=424 LegA=10 LegB=12 Step=9 Size=30 Aux=55"},
    {"PlayDayX", "ManX=595 ManY=420 PropX=230 PropY=370 LegA=9 LegB=9 Step=19 Size=30 Aux=150"},
    {"PlayGreetings",
     "ManX=300 ManY=420 PropX=-272 PropY=370 LegA=9 LegB=9 Step=19 Size=30 Aux=155"},
}};

}  // namespace

std::span<const SceneEnd> SceneEnds() {
  return kSceneEnds;
}

// An unknown scene records a failure but doesn't stop the caller, which gets an empty line that
// names no field.
std::string StageLeftBy(std::string_view scene) {
  for (const SceneEnd& e : kSceneEnds)
    if (e.scene == scene) return e.stage;
  ADD_FAILURE() << "no scene " << scene << " in the show";
  return {};
}

StageState StageFromLine(std::string_view line) {
  // The described fields, in the line's order: the coordinates are 16-bit, the rest 8-bit.
  struct Field {
    const char* name;
    // Each row sets exactly one of the two member pointers, and the store below picks the width by
    // testing wide first.
    std::int16_t StageState::*wide;
    std::uint8_t StageState::*narrow;
  };
  static constexpr Field kFields[] = {
      {"ManX", &StageState::ManX, nullptr},   {"ManY", &StageState::ManY, nullptr},
      {"PropX", &StageState::PropX, nullptr}, {"PropY", &StageState::PropY, nullptr},
      {"LegA", nullptr, &StageState::LegA},   {"LegB", nullptr, &StageState::LegB},
      {"Step", nullptr, &StageState::Step},   {"Size", nullptr, &StageState::Size},
      {"Aux", &StageState::Aux, nullptr},
  };
  StageState s;
  std::istringstream items{std::string(line)};
  std::string item;
  while (items >> item) {
    const std::size_t eq = item.find('=');
    int value = 0;
    // The missing '=' is tested first, since eq + 1 would otherwise wrap round to 0. The parse
    // must then reach the item's very end: "Step=7x" is refused, "PropX=-272" gives -272.
    if (eq == std::string::npos ||
        std::from_chars(item.data() + eq + 1, item.data() + item.size(), value).ptr !=
            item.data() + item.size()) {
      ADD_FAILURE() << "not a field: " << item;
      continue;
    }
    const std::string_view name = std::string_view(item).substr(0, eq);
    const Field* field = nullptr;
    for (const Field& f : kFields)
      if (f.name == name) field = &f;
    if (field == nullptr) {
      ADD_FAILURE() << "no StageState field " << name;
    } else if (field->wide != nullptr) {
      s.*(field->wide) = static_cast<std::int16_t>(value);
    } else {
      // The cast keeps the low 8 bits, so LegA=300 would be stored as 44; StartAfter's read-back
      // is there to show such a change.
      s.*(field->narrow) = static_cast<std::uint8_t>(value);
    }
  }
  return s;
}

void SceneTest::StartAfter(std::string_view scene) {
  const std::string line = StageLeftBy(scene);
  const StageState handed = StageFromLine(line);
  // The line must say everything the scene leaves: read back, it describes the same.
  ASSERT_EQ(DescribeStage(handed), line);
  // Only the described fields are copied, so others, such as LastKey, keep the value they have. A
  // failed assertion above returns before the stage is touched, but the calling test goes on.
  StageState& s = Stage();
  s.ManX = handed.ManX;
  s.ManY = handed.ManY;
  s.PropX = handed.PropX;
  s.PropY = handed.PropY;
  s.LegA = handed.LegA;
  s.LegB = handed.LegB;
  s.Step = handed.Step;
  s.Size = handed.Size;
  s.Aux = handed.Aux;
}

// Returns a pointer into the viewed table, or null without recording a failure, which is left to
// the caller.
const Phase* Phases::Find(std::string_view name) const {
  for (const Phase& p : phases_)
    if (p.name == name) return &p;
  return nullptr;
}

// Adds up the frames of the phases before the named one. With phases a of 3 frames and b of 5, b
// starts at 3 and "end" falls through the loop to 8. An unknown name gets that total too, after a
// failure.
std::size_t Phases::Start(std::string_view name) const {
  std::size_t i = 0;
  for (const Phase& p : phases_) {
    if (p.name == name) return i;
    i += static_cast<std::size_t>(p.frames);
  }
  if (name != "end") ADD_FAILURE() << "no phase " << name;
  return i;
}

bool Phases::In(std::size_t frame, std::string_view name) const {
  // Looking the phase up first also refuses "end", which Start accepts but which has no frames of
  // its own.
  const Phase* p = Find(name);
  if (p == nullptr) {
    ADD_FAILURE() << "no phase " << name;
    return false;
  }
  const std::size_t start = Start(name);
  return frame >= start && frame < start + static_cast<std::size_t>(p->frames);
}

std::vector<std::uint64_t> Phases::Waits(std::string_view from, std::string_view to) const {
  std::vector<std::uint64_t> waits;
  const std::size_t first = Start(from), end = Start(to);
  std::size_t i = 0;
  for (const Phase& p : phases_) {
    const std::size_t at = i;
    i += static_cast<std::size_t>(p.frames);
    // A phase counts by where it starts, so it is taken whole or not at all. Skipped and open
    // phases still move i on, which keeps later starts in step with Start.
    if (at < first || at >= end) continue;
    if (p.ms > 0) waits.insert(waits.end(), static_cast<std::size_t>(p.frames), p.ms);
    // The bounces take their counts from the formula, not from p.frames: 6 waits of 8 ms, then 66
    // of 7, 126 of 6, 186 of 5, 246 of 4 and 306 of 3. That makes 936, which the table's frames
    // must equal for Start to agree with this list.
    if (p.ms == 0)
      for (int n = 1; n <= 6; ++n)
        waits.insert(waits.end(), static_cast<std::size_t>(2 * (30 * n - 27)), 9u - n);
  }
  return waits;
}

}  // namespace tarvel::testing
