// A run from a later show time, a clip and a seek: the show played on the virtual clock up to
// there is unseen (no line, no wait, no program file), and from there on the run is the whole
// run's, event for event and screen for screen. In-process, over the program's own loop
// (PlayShow), with a machine that seeks from inside its waits as the window's controls do.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/compose_run.h"
#include "app/native_programs.h"
#include "app/play_show.h"
#include "platform/runtime/machine.h"
#include "platform/runtime/run.h"
#include "player/seek.h"
#include "record/snapshot_writer.h"
#include "record/trace_writer.h"
#include "show/run_show.h"
#include "show/scene_table.h"
#include "tests/music/music_fixtures.h"
#include "tests/support/spawn.h"
#include "tests/support/test_support.h"
#include "tests/support/trace_reader.h"

namespace tarvel::testing {
namespace {

// A headless machine that seeks once each wait reaches a listed show time, and notes the jumps
// it is told of with what the music player is doing then.
class SeekingMachine : public Machine {
 public:
  struct Seek {
    std::uint64_t at_ms;
    std::uint64_t to_ms;
  };
  struct Jump {
    std::uint64_t t_ms;
    bool music;
    std::uint64_t music_started_ms;
  };
  SeekingMachine(std::vector<Seek> seeks, std::vector<Jump>& jumps)
      : seeks_(std::move(seeks)), jumps_(jumps) {}
  bool OpenScreen() override { return true; }
  void CloseScreen() override {}
  void Wait(std::uint64_t begin_ms, std::uint64_t) override {
    ++waits;
    if (next_ < seeks_.size() && begin_ms >= seeks_[next_].at_ms) SeekTo(seeks_[next_++].to_ms);
  }
  void TakeKeys(std::vector<TypedKey>&) override {}
  void Jumped(std::uint64_t t_ms) override {
    jumps_.push_back(Jump{t_ms, player != nullptr && player->playing(),
                          player != nullptr ? player->started_at_ms() : 0});
  }
  ResidentPlayer* player = nullptr;
  int waits = 0;

 private:
  std::vector<Seek> seeks_;
  std::size_t next_ = 0;
  std::vector<Jump>& jumps_;
};

// Program files for the runs: none is there, and each look is counted.
int g_program_runs = 0;
int CountedRunner(std::string_view, std::string_view) {
  ++g_program_runs;
  return kProgramNotFound;
}

struct Played {
  int code = -1;
  std::vector<TraceLine> trace;
  std::vector<SeekingMachine::Jump> jumps;
  int waits = 0;
  std::string console;
};

// The show, in the build folder (where the default music is), from start_ms to end_ms (0: none)
// with the seeks and the keys, traced.
Played Play(std::uint64_t start_ms, std::uint64_t end_ms = 0,
            std::vector<SeekingMachine::Seek> seeks = {}, std::vector<ScheduledKey> keys = {},
            std::vector<std::unique_ptr<RunObserver>> others = {}) {
  const ScratchDir dir;
  const InDirectory in(TARVEL_BUILD_DIR);
  Played p;
  ResetShowWorld();
  std::FILE* console = std::tmpfile();
  {
    auto machine = std::make_unique<SeekingMachine>(std::move(seeks), p.jumps);
    SeekingMachine& m = *machine;
    Run run(std::move(machine), Console(console, false));
    RunRecorders recorders;
    recorders.observers.push_back(MakeTraceWriter(dir / "t.tsv"));
    for (auto& o : others) recorders.observers.push_back(std::move(o));
    m.player = &ComposeRun(run, ProgramFiles{CountedRunner, {}}, std::move(recorders), keys);
    run.EndAt(end_ms);
    p.code = PlayShow(run, start_ms);
    run.Finish();
    p.waits = m.waits;
  }
  ResetShowWorld();
  std::rewind(console);
  char buf[256];
  while (std::fgets(buf, sizeof buf, console) != nullptr) p.console += buf;
  std::fclose(console);
  p.trace = ReadTrace(dir / "t.tsv");
  return p;
}

std::vector<std::string> Texts(const std::vector<TraceLine>& lines, std::size_t from = 0,
                               std::size_t to = std::string::npos) {
  std::vector<std::string> out;
  for (std::size_t i = from; i < lines.size() && i < to; ++i) out.push_back(lines[i].text);
  return out;
}

class ReplayTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { whole_ = new Played(Play(0)); }
  static void TearDownTestSuite() {
    delete whole_;
    whole_ = nullptr;
  }
  static const std::vector<TraceLine>& whole() { return whole_->trace; }
  static Played* whole_;
};
Played* ReplayTest::whole_ = nullptr;

TEST_F(ReplayTest, TheChaptersStartWhereTheirScenesBegin) {
  // A scene begins at the show time of its first line: nothing before its first delay takes
  // show time.
  for (const Chapter& c : ShowChapters()) {
    const Scene* scene = nullptr;
    for (const Scene& s : ShowScenes()) {
      if (s.chapter == c.name) scene = &s;
    }
    ASSERT_NE(scene, nullptr) << c.name;
    std::uint64_t first = ~std::uint64_t{0};
    for (const TraceLine& l : whole()) {
      if (l.scene == scene->name) {
        first = l.t;
        break;
      }
    }
    EXPECT_EQ(c.start_ms, first) << c.name;
  }
  ASSERT_EQ(ShowChapters().size(), ShowScenes().size());
  EXPECT_EQ(ShowChapters().back().end_ms, whole().back().t);
  EXPECT_EQ(kShowLengthMs, whole().back().t);
}

TEST_F(ReplayTest, ARunFromAnyTimeIsTheWholeRunFromThere) {
  std::vector<std::uint64_t> starts = {0, 25, 30000, 255724};  // in a flash, in a wait, the last
  for (const Chapter& c : ShowChapters()) starts.push_back(c.start_ms);
  for (const std::uint64_t t : starts) {
    const Played p = Play(t);
    EXPECT_EQ(p.code, 0) << t;
    EXPECT_EQ(Texts(p.trace), WholeFrom(whole(), t)) << "from " << t;
    EXPECT_EQ(p.console, "Bye, bye !\n") << t;
    // Only the time from t on is waited for; the jump is told once, with the music where the
    // whole run has it then (started at 0).
    if (t == 0) continue;
    ASSERT_EQ(p.jumps.size(), 1u) << t;
    EXPECT_EQ(p.jumps[0].t_ms, t);
    EXPECT_TRUE(p.jumps[0].music) << t;
    EXPECT_EQ(p.jumps[0].music_started_ms, 0u) << t;
    EXPECT_LT(p.waits, whole_->waits) << t;
  }
}

TEST_F(ReplayTest, NoProgramFileRunsBeforeTheStart) {
  g_program_runs = 0;
  Play(0);
  EXPECT_EQ(g_program_runs, 2);  // the music's start and stop
  g_program_runs = 0;
  Play(1000);
  EXPECT_EQ(g_program_runs, 1);  // its stop only: the start came before 1000
}

TEST_F(ReplayTest, AClipEndsAtItsEndWithoutTheTextScreen) {
  // Across a chapter's start, and up to the show's last delay (the farewell comes at the end).
  const struct {
    std::uint64_t start_ms, end_ms;
  } clips[] = {{20000, 21100}, {255000, kShowLengthMs}};
  for (const auto& c : clips) {
    const Played p = Play(c.start_ms, c.end_ms);
    EXPECT_EQ(p.code, 0);
    EXPECT_EQ(p.console, "");
    // The lines from the start to the end, a delay under way at the end cut there.
    std::vector<std::string> expected;
    for (const std::string& line : WholeFrom(whole(), c.start_ms)) {
      if (std::stoull(line) < c.end_ms) expected.push_back(line);
    }
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(Texts(p.trace), expected) << c.start_ms;
  }
}

TEST(ReplayProgram, SnapshotsFromAStartAreTheWholeRunsAtTheSameTimes) {
  const ScratchDir dir;
  const std::string times = "30000,31000,100000,255724";
  for (const char* from : {"0", "30000"}) {
    const Ran r = SpawnAndWait({ShowBinary(), "--headless", "--start", from, "--snapshot-at", times,
                                "--snapshot-dir", std::string("s") + from},
                               dir.path(), "out.txt", "err.txt");
    ASSERT_EQ(r.code, 0) << from << ": " << r.err;
  }
  for (const char* at : {"30000", "31000", "100000", "255724"}) {
    const std::string name = std::string("/at-") + at + ".png";
    const std::string whole = Slurp(dir / ("s0" + name));
    EXPECT_FALSE(whole.empty()) << name;
    EXPECT_EQ(Slurp(dir / ("s30000" + name)), whole) << name;
  }
}

TEST_F(ReplayTest, KeysScheduledBeforeTheStartAreInTheQueueAtIt) {
  // ESC typed at 21000 is read by the check at 21090, after the start.
  const std::vector<ScheduledKey> esc = {{21000, KeyStroke{27, 0}}};
  const Played all = Play(0, 0, {}, esc);
  const Played from = Play(21050, 0, {}, esc);
  EXPECT_EQ(from.code, 1);
  EXPECT_EQ(Texts(from.trace), WholeFrom(all.trace, 21050));
  EXPECT_EQ(from.console, all.console);
  // Read before the start: the show ended unseen, as the whole run ends there.
  const Played late = Play(30000, 0, {}, esc);
  EXPECT_EQ(late.code, 1);
  EXPECT_EQ(late.trace.size(), 0u);  // the column names alone
  EXPECT_EQ(late.console, all.console);
}

TEST_F(ReplayTest, ASeekRecordsItselfThenTheRunFromItsTarget) {
  // Forward from a wait in day 0, then back into the opening flash, then the show to its end.
  const Played p = Play(0, 0, {{30000, 100000}, {120000, 25}});
  EXPECT_EQ(p.code, 0);
  ASSERT_EQ(p.jumps.size(), 2u);
  EXPECT_EQ(p.jumps[0].t_ms, 100000u);
  EXPECT_EQ(p.jumps[1].t_ms, 25u);
  std::size_t first = 0, second = 0;
  for (std::size_t i = 0; i < p.trace.size(); ++i) {
    if (p.trace[i].event != "seek") continue;
    (first == 0 ? first : second) = i;
  }
  ASSERT_GT(first, 0u);
  ASSERT_GT(second, first);
  // Up to the wait it left from, the whole run; the seek at that wait's start, with its target.
  const std::vector<std::string> before = Texts(p.trace, 0, first);
  EXPECT_EQ(before, Texts(whole(), 0, before.size()));
  EXPECT_EQ(p.trace[first - 1].event, "delay");
  EXPECT_GE(p.trace[first - 1].t, 30000u);
  EXPECT_EQ(p.trace[first].t, p.trace[first - 1].t);
  EXPECT_EQ(p.trace[first].arg, "100000");
  EXPECT_EQ(p.trace[second].arg, "25");
  // Then the run from 100000 until the next seek, and after it the run from 25 to the end.
  const std::vector<std::string> middle = Texts(p.trace, first + 1, second);
  const std::vector<std::string> from_100000 = WholeFrom(whole(), 100000);
  ASSERT_LE(middle.size(), from_100000.size());
  EXPECT_EQ(middle, std::vector<std::string>(
                        from_100000.begin(),
                        from_100000.begin() + static_cast<std::ptrdiff_t>(middle.size())));
  EXPECT_GE(p.trace[second].t, 120000u);
  EXPECT_EQ(Texts(p.trace, second + 1), WholeFrom(whole(), 25));
}

// Clears the folder's snapshots at each seek: what is left at the end was written after the last.
class ClearAtSeeks : public RunObserver {
 public:
  explicit ClearAtSeeks(std::string dir) : dir_(std::move(dir)) {}
  void OnEvent(std::uint64_t, std::string_view event, std::string_view, std::string_view) override {
    if (event != "seek") return;
    for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
      std::filesystem::remove(entry.path());
    }
  }

 private:
  std::string dir_;
};

// Every listed time the show plays through is written, on each pass (the last one's file stays):
// one a seek forward went past, reached after a seek back, and one already written before the
// seek back. Only a time never played through is named at the end.
TEST_F(ReplayTest, SnapshotsAreTakenAtEveryListedTimeEachPassPlaysThrough) {
  const struct {
    const char* what;
    std::vector<SeekingMachine::Seek> seeks;
    std::vector<std::string> written;  // after the last seek
    std::string said;
  } cases[] = {
      {"forward past 33000, then back to 25",
       {{30000, 100000}, {120000, 25}},
       {"at-110000.png", "at-200000.png", "at-33000.png"},
       ""},
      {"back onto 110000 itself", {{120000, 110000}}, {"at-110000.png", "at-200000.png"}, ""},
      {"forward past 33000 only",
       {{30000, 100000}},
       {"at-110000.png", "at-200000.png"},
       "tarvel: no snapshot at 33000 ms: the show ended at 255725 ms\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const ScratchDir dir;
    std::vector<std::unique_ptr<RunObserver>> others;
    others.push_back(std::make_unique<ClearAtSeeks>(dir.path()));
    others.push_back(std::make_unique<SnapshotWriter>(
        dir.path(), false, std::vector<std::uint64_t>{33000, 110000, 200000}));
    StderrCapture err;
    const Played p = Play(0, 0, c.seeks, {}, std::move(others));
    EXPECT_EQ(p.code, 0);
    EXPECT_EQ(err.Take(), c.said);
    std::vector<std::string> written;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
      written.push_back(entry.path().filename().string());
    }
    std::sort(written.begin(), written.end());
    EXPECT_EQ(written, c.written);
  }
}

}  // namespace
}  // namespace tarvel::testing
