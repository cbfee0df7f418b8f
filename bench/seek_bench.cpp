// Seeks, in-process, as the window's controls make them: a headless run composed as the program
// composes one (the default music loaded, when run from the build folder), whose machine asks
// for a seek from inside a wait; the time from the request to the machine being told the jump
// is the replay's (the window presents the picture at its next look, within a refresh). 100
// seeks to random show times, median and worst. Then runs from --start with the trace, against
// the whole traced run and the part of it from the same show time on.
//
// Usage: seek_bench [SEEKS]  (run from the build folder: cd build && bench/seek_bench)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

#include "app/compose_run.h"
#include "app/native_programs.h"
#include "app/play_show.h"
#include "platform/runtime/machine.h"
#include "platform/runtime/run.h"
#include "player/seek.h"
#include "record/trace_writer.h"
#include "show/run_show.h"
#include "show/scene_table.h"

namespace tarvel {
namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

// Seeks to each target in turn, at the first wait after the jump before.
class SeekingMachine : public Machine {
 public:
  explicit SeekingMachine(std::vector<std::uint64_t> targets) : targets_(std::move(targets)) {}
  bool OpenScreen() override { return true; }
  void CloseScreen() override {}
  void Wait(std::uint64_t, std::uint64_t) override {
    if (next_ >= targets_.size()) return;
    asked_ = Clock::now();
    SeekTo(targets_[next_++]);
  }
  void TakeKeys(std::vector<TypedKey>&) override {}
  void Jumped(std::uint64_t) override {
    if (next_ > 0) replays.push_back(Ms(Clock::now() - asked_));
  }
  std::vector<double> replays;

 private:
  std::vector<std::uint64_t> targets_;
  std::size_t next_ = 0;
  Clock::time_point asked_;
};

// Notes when the run's screen first reaches show time t.
class Passing : public RunObserver {
 public:
  explicit Passing(std::uint64_t t) : t_(t) {}
  void OnScreenSpan(std::uint64_t, std::uint64_t end_ms, std::string_view) override {
    if (!passed && end_ms > t_) {
      passed = true;
      at = Clock::now();
    }
  }
  bool passed = false;
  Clock::time_point at;

 private:
  std::uint64_t t_;
};

struct Timed {
  double whole_ms = 0;  // start to finish
  double from_ms = 0;   // from the first span past t to finish
};

// One run from start_ms with the trace (to /dev/null), timed.
Timed TracedRun(std::uint64_t start_ms, std::uint64_t passing_ms) {
  ResetShowWorld();
  std::FILE* text = std::fopen("/dev/null", "w");
  const auto began = Clock::now();
  Timed t;
  {
    Run run(std::make_unique<SeekingMachine>(std::vector<std::uint64_t>{}), Console(text, false));
    RunRecorders recorders;
    recorders.observers.push_back(MakeTraceWriter("/dev/null"));
    auto passing = std::make_unique<Passing>(passing_ms);
    Passing& p = *passing;
    recorders.observers.push_back(std::move(passing));
    ComposeRun(run, NativeProgramFiles(), std::move(recorders), {});
    PlayShow(run, start_ms);
    run.Finish();
    const auto done = Clock::now();
    t.whole_ms = Ms(done - began);
    t.from_ms = p.passed ? Ms(done - p.at) : 0;
  }
  std::fclose(text);
  return t;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace
}  // namespace tarvel

int main(int argc, char** argv) {
  using namespace tarvel;
  const int seeks = argc > 1 ? std::atoi(argv[1]) : 100;
  std::mt19937_64 random(22);
  std::uniform_int_distribution<std::uint64_t> anywhere(0, kShowLengthMs - 1);
  std::vector<std::uint64_t> targets;
  for (int i = 0; i < seeks; ++i) targets.push_back(anywhere(random));

  ResetShowWorld();
  std::FILE* text = std::fopen("/dev/null", "w");
  std::vector<double> replays;
  {
    auto machine = std::make_unique<SeekingMachine>(targets);
    SeekingMachine& m = *machine;
    Run run(std::move(machine), Console(text, false));
    ComposeRun(run, NativeProgramFiles(), {}, {});
    PlayShow(run, 0);
    run.Finish();
    replays = m.replays;
  }
  std::fclose(text);
  std::printf("%zu seeks to random show times (replay to the target, headless):\n", replays.size());
  std::printf("  median %.1f ms, worst %.1f ms, best %.1f ms\n", Median(replays),
              *std::max_element(replays.begin(), replays.end()),
              *std::min_element(replays.begin(), replays.end()));

  std::printf(
      "runs with the trace, 5 each (median ms): start  whole-run  its-part-from-T  "
      "run-from-T\n");
  for (const Chapter& c : ShowChapters()) {
    std::vector<double> part, from, whole;
    for (int i = 0; i < 5; ++i) {
      const Timed w = TracedRun(0, c.start_ms);
      whole.push_back(w.whole_ms);
      part.push_back(c.start_ms == 0 ? w.whole_ms : w.from_ms);
      from.push_back(TracedRun(c.start_ms, c.start_ms).whole_ms);
    }
    std::printf("  %-10.*s %9.1f %9.1f %9.1f\n", static_cast<int>(c.name.size()), c.name.data(),
                Median(whole), Median(part), Median(from));
  }
  return 0;
}
