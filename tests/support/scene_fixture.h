// The fixture of the scene tests (titles, stage routines, days, greetings): a headless run with
// the screen open as StartGraphics leaves it, the stage as the scene before hands it over, and
// the StageState each scene leaves, written as the trace's `state` line describes it so that a
// test compares one line and a failure shows every field at once. Also the phase tables the days'
// tests count frames with.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "stage_state/stage_state.h"
#include "tests/support/frame_sampler.h"
#include "tests/support/test_support.h"

namespace tarvel::testing {

struct SceneEnd {
  const char* scene;
  const char* stage;  // DescribeStage of what the scene leaves
};

// Every scene of the show in show order, with the StageState it leaves there.
std::span<const SceneEnd> SceneEnds();

// The described StageState that `scene` leaves in the show.
std::string StageLeftBy(std::string_view scene);

// The StageState a described line gives: the fields it names, the others zero.
StageState StageFromLine(std::string_view line);

class SceneTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    OpenGraphics();
  }
  // Sets the stage as `scene` leaves it in the show, for a test of the scene that follows it.
  void StartAfter(std::string_view scene);
  // A frame sampler from now on.
  FrameSampler& Sample() { return AddSampler(run()); }
};

// A scene's phases in order: their frames (Delays) and the wait of each. ms 0 marks the six
// bounces on the plank, whose waits run from 8 down to 3 ms; ms -1 a phase whose waits the
// table leaves open.
struct Phase {
  const char* name;
  int frames;
  int ms;
};

class Phases {
 public:
  explicit Phases(std::span<const Phase> phases) : phases_(phases) {}
  // First frame index of a phase; "end" is the frame after the last.
  std::size_t Start(std::string_view name) const;
  bool In(std::size_t frame, std::string_view name) const;
  // The waits of the phases from `from` up to (not including) `to`, leaving out open ones.
  std::vector<std::uint64_t> Waits(std::string_view from, std::string_view to) const;

 private:
  const Phase* Find(std::string_view name) const;
  std::span<const Phase> phases_;
};

}  // namespace tarvel::testing
