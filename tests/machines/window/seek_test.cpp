// The window's seeks and steps in a whole run of the show on SDL's offscreen driver, composed as
// the program composes it, against the headless run: a seek lands on the picture of its time, a
// step back and forward comes back to the picture it left, the show ends as a whole run ends, ESC
// counts at the checks, and the player's keys never reach the show.
#include <atomic>
#include <map>
#include <mutex>

#include "app/compose_run.h"
#include "app/play_show.h"
#include "display/frame_rule.h"
#include "record/trace_writer.h"
#include "show/run_show.h"
#include "show/scene_table.h"
#include "tests/machines/window/window_fixture.h"
#include "tests/support/trace_reader.h"

namespace tarvel {
namespace {

using testing::TraceLine;
using Picture = std::vector<std::uint8_t>;

// The picture the frame rule shows at each listed show time: the framebuffer of the screen span
// that covers it, index 0 as the background colour of then (the window's displayed indices).
class PictureTaker : public RunObserver {
 public:
  explicit PictureTaker(std::map<std::uint64_t, Picture>& at) : at_(at) {}
  void OnScreenSpan(std::uint64_t begin_ms, std::uint64_t end_ms, std::string_view) override {
    for (auto& [t, picture] : at_) {
      if (!picture.empty() || !SpanCovers(begin_ms, end_ms, t)) continue;
      picture.assign(FramePixels(), FramePixels() + kScreenPixels);
      for (std::uint8_t& px : picture) {
        if (px == 0) px = static_cast<std::uint8_t>(GetBkColor());
      }
    }
  }

 private:
  std::map<std::uint64_t, Picture>& at_;
};

// What the window run's show thread tells the viewer: the show time of the latest screen it
// showed, and how many seeks the run has made.
class Watch : public RunObserver {
 public:
  void OnEvent(std::uint64_t, std::string_view event, std::string_view, std::string_view) override {
    if (event == "seek") ++seeks;
  }
  void OnScreenSpan(std::uint64_t begin_ms, std::uint64_t, std::string_view) override {
    shown_ms = begin_ms;
  }
  std::atomic<std::uint64_t> shown_ms{0};
  std::atomic<int> seeks{0};
};

struct Shot {
  std::uint64_t ms;
  Picture picture;
};

struct Played {
  int code = -1;
  std::vector<TraceLine> trace;
  std::string console;
};

// Plays the whole show on machine in the build folder (where the default music is), traced,
// with the observers besides; resets the show's world before and after.
Played PlayOn(std::unique_ptr<Machine> machine, std::vector<std::unique_ptr<RunObserver>> others,
              const std::vector<ScheduledKey>& keys = {}) {
  const testing::ScratchDir dir;
  const testing::InDirectory in(TARVEL_BUILD_DIR);
  Played p;
  ResetShowWorld();
  ResetGraphics();
  std::FILE* console = std::tmpfile();
  {
    Run run(std::move(machine), Console(console, false));
    RunRecorders recorders;
    recorders.observers.push_back(MakeTraceWriter(dir / "t.tsv"));
    for (auto& o : others) recorders.observers.push_back(std::move(o));
    ComposeRun(run, ProgramFiles{}, std::move(recorders), keys);
    p.code = PlayShow(run, 0);
    run.Finish();
  }
  ResetShowWorld();
  ResetGraphics();
  SetScreenHooks(nullptr);
  std::rewind(console);
  char buf[256];
  while (std::fgets(buf, sizeof buf, console) != nullptr) p.console += buf;
  std::fclose(console);
  p.trace = testing::ReadTrace(dir / "t.tsv");
  return p;
}

// The headless run with the keys, and the pictures of the times listed.
Played PlayHeadless(std::map<std::uint64_t, Picture>& pictures,
                    const std::vector<ScheduledKey>& keys = {}) {
  std::vector<std::unique_ptr<RunObserver>> others;
  others.push_back(std::make_unique<PictureTaker>(pictures));
  return PlayOn(MakeHeadlessMachine(), std::move(others), keys);
}

// The show in the window at a high speed, a viewer at its keys on another thread: each key waits
// for what it does to be seen (a seek in the run, a screenshot taken), with a generous time-out.
class WindowSeekTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
  }
  void TearDown() override {
    unsetenv("SDL_VIDEODRIVER");
    unsetenv("SDL_AUDIODRIVER");
  }

  // Plays the show in the window while viewer runs; skips when there is no offscreen video.
  Played PlayInWindow(const std::function<void()>& viewer) {
    auto watch = std::make_unique<Watch>();
    watch_ = watch.get();
    auto machine = MakeWindowMachine(
        WindowOptions{.scale = 1,
                      .speed = 20.0,
                      .display = DisplayRule::kFrame,
                      .screenshot =
                          [this](const std::uint8_t* picture, std::uint64_t ms) {
                            const std::lock_guard lock(mutex_);
                            shots_.push_back(Shot{ms, Picture(picture, picture + kScreenPixels)});
                          },
                      .chapters = ShowChapters(),
                      .show_length_ms = kShowLengthMs});
    std::vector<std::unique_ptr<RunObserver>> others;
    others.push_back(std::move(watch));
    std::thread at_the_keys([&] {
      if (Until([&] { return watch_->shown_ms >= 500; })) viewer();
    });
    Played p = PlayOn(std::move(machine), std::move(others));
    at_the_keys.join();
    if (p.console.find("Graphics error") != std::string::npos) {
      [] { GTEST_SKIP() << "no offscreen video"; }();
    }
    return p;
  }

  // Waits for done, up to 20 s; false (a failure) when it never came.
  static bool Until(const std::function<bool()>& done) {
    const auto begin = std::chrono::steady_clock::now();
    while (!done()) {
      if (std::chrono::steady_clock::now() - begin > std::chrono::seconds(20)) {
        ADD_FAILURE() << "timed out";
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }

  // A key that seeks, and the seek made.
  void Seek(SDL_Keycode key, Uint16 mod = KMOD_NONE, const char* text = nullptr) {
    const int before = watch_->seeks;
    PushKey(key, mod, text);
    Until([&] { return watch_->seeks > before; });
  }

  // The picture shown now, and its show time, as S saves it.
  Shot Screenshot() {
    std::size_t before = 0;
    {
      const std::lock_guard lock(mutex_);
      before = shots_.size();
    }
    PushKey(SDLK_s, KMOD_NONE, "s");
    Until([&] {
      const std::lock_guard lock(mutex_);
      return shots_.size() > before;
    });
    const std::lock_guard lock(mutex_);
    return shots_.empty() ? Shot{} : shots_.back();
  }

  Watch* watch_ = nullptr;
  std::mutex mutex_;
  std::vector<Shot> shots_;
};

std::uint64_t Tenth(int n) {
  return kShowLengthMs * static_cast<std::uint64_t>(n) / 10;
}

// The lines after the trace's last seek, which went to target_ms.
std::vector<std::string> AfterTheLastSeek(const std::vector<TraceLine>& trace,
                                          std::uint64_t target_ms) {
  std::size_t seek = trace.size();
  for (std::size_t i = 0; i < trace.size(); ++i) {
    if (trace[i].event == "seek") seek = i;
  }
  std::vector<std::string> after;
  if (seek == trace.size()) {
    ADD_FAILURE() << "no seek in the trace";
    return after;
  }
  EXPECT_EQ(trace[seek].arg, std::to_string(target_ms));
  for (std::size_t i = seek + 1; i < trace.size(); ++i) after.push_back(trace[i].text);
  return after;
}

// Paused, a seek forward (4) and back (Left) and forward again (Right) each lands on the
// headless picture of its time; a step forward, back and forward again comes back to the same
// picture. Then, going on, a seek near the end (9) and controls during the checks there: the show
// ends as a whole run ends, and no key of the player's was read at a check.
TEST_F(WindowSeekTest, SeeksLandOnThePictureOfTheirTimeAndTheShowEndsAsBefore) {
  std::vector<Shot> shots;
  const Played window = PlayInWindow([&] {
    PushKey(SDLK_SPACE, KMOD_NONE, " ");
    Seek(SDLK_4, KMOD_NONE, "4");
    shots.push_back(Screenshot());
    Seek(SDLK_LEFT);
    shots.push_back(Screenshot());
    Seek(SDLK_RIGHT);
    shots.push_back(Screenshot());
    // A step forward stays in the wait under way or ends it: given time to show its picture.
    PushKey(SDLK_PERIOD, KMOD_NONE, ".");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    shots.push_back(Screenshot());
    Seek(SDLK_COMMA, KMOD_NONE, ",");
    shots.push_back(Screenshot());
    PushKey(SDLK_PERIOD, KMOD_NONE, ".");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    shots.push_back(Screenshot());
    PushKey(SDLK_SPACE, KMOD_NONE, " ");
    Seek(SDLK_9, KMOD_NONE, "9");
    // Controls while the show goes on through its checks, text and all: none is read at one.
    PushKey(SDLK_m, KMOD_NONE, "m");
    PushKey(SDLK_m, KMOD_NONE, "m");
    PushKey(SDLK_LEFTBRACKET, KMOD_NONE, "[");
    PushKey(SDLK_RIGHTBRACKET, KMOD_NONE, "]");
    PushKey(SDLK_k, KMOD_NONE, "k");
    PushKey(SDLK_k, KMOD_NONE, "k");
    PushKey(SDLK_UP);
    PushKey(SDLK_DOWN);
  });
  if (IsSkipped()) return;
  ASSERT_EQ(shots.size(), 6u);
  EXPECT_EQ(shots[0].ms, Tenth(4));
  EXPECT_EQ(shots[1].ms, Tenth(4) - 5000);
  EXPECT_EQ(shots[2].ms, Tenth(4));
  EXPECT_GT(shots[3].ms, Tenth(4));
  EXPECT_LT(shots[4].ms, shots[3].ms);
  EXPECT_EQ(shots[5].ms, shots[3].ms);
  EXPECT_TRUE(shots[5].picture == shots[3].picture) << "a step back and forward";
  // The show moves in these places: each of these pictures is its own time's.
  EXPECT_FALSE(shots[1].picture == shots[0].picture);
  EXPECT_FALSE(shots[4].picture == shots[3].picture);

  std::map<std::uint64_t, Picture> pictures;
  for (const Shot& s : shots) pictures[s.ms];
  const Played whole = PlayHeadless(pictures);
  ASSERT_EQ(whole.code, 0);
  for (const Shot& s : shots) {
    SCOPED_TRACE(s.ms);
    ASSERT_EQ(pictures[s.ms].size(), kScreenPixels);
    EXPECT_TRUE(s.picture == pictures[s.ms]) << "not the headless picture of that time";
  }

  EXPECT_EQ(window.code, 0);
  EXPECT_EQ(window.console, whole.console);
  EXPECT_NE(window.console.find("Bye, bye !"), std::string::npos) << window.console;
  EXPECT_EQ(AfterTheLastSeek(window.trace, Tenth(9)), testing::WholeFrom(whole.trace, Tenth(9)));
  for (const TraceLine& l : testing::EventsNamed(window.trace, "check")) {
    EXPECT_EQ(l.arg, "-") << l.text;
  }
}

// ESC typed mid-scene just after a seek ends nothing there: the next check reads it (13 s of show
// time later), as in a whole run with ESC typed at the seek's time. (Typed while paused, a key
// that is no control only ends the pause, as the Pause key always did.)
TEST_F(WindowSeekTest, EscAfterASeekCountsAtTheNextCheck) {
  const Played window = PlayInWindow([&] {
    Seek(SDLK_5, KMOD_NONE, "5");
    Until([&] { return watch_->shown_ms >= Tenth(5); });
    PushKey(SDLK_ESCAPE);
  });
  if (IsSkipped()) return;
  std::map<std::uint64_t, Picture> none;
  const Played whole = PlayHeadless(none, {{Tenth(5), KeyStroke{27, 0}}});
  EXPECT_EQ(whole.code, 1);
  EXPECT_EQ(window.code, whole.code);
  EXPECT_EQ(window.console, whole.console);
  EXPECT_EQ(AfterTheLastSeek(window.trace, Tenth(5)), testing::WholeFrom(whole.trace, Tenth(5)));
  // Read at a check well after the seek, with the scene's screens between.
  const auto checks = testing::EventsNamed(window.trace, "check");
  const auto read =
      std::find_if(checks.begin(), checks.end(), [](const TraceLine& l) { return l.arg != "-"; });
  ASSERT_NE(read, checks.end());
  EXPECT_GT(read->t, Tenth(5) + 10000);
}

}  // namespace
}  // namespace tarvel
