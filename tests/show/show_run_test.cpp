// The show as a whole program, headless: the closing steps, the trace, the snapshots, the escape
// checks and the exit codes.
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/test_support.h"
#include "tests/support/trace_reader.h"

namespace tarvel::testing {
namespace {

class ShowRun : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(dir_.path().empty()); }

  // Runs the show headless in the test's folder with a trace and the extra arguments.
  TracedRun Play(const std::string& extra) { return PlayHeadless(dir_.path(), extra); }

  ScratchDir dir_;
};

const std::vector<std::string> kStartAndEnd = {"exec cmodtsr.exe msx2.s3m", "initgraph -",
                                               "closegraph -", "exec cmodtsr.exe", "halt 0"};

TEST_F(ShowRun, PlaysToTheFarewell) {
  const TracedRun r = Play("--snapshot-dir s");
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out, "Bye, bye !\n");
  // No module in the folder: the show plays silently, saying so in one line.
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  EXPECT_NE(r.err.find("msx2.s3m"), std::string::npos) << r.err;
  EXPECT_EQ(Milestones(r.trace), kStartAndEnd);

  // Titles: four cards, each ending at a check (the last one RunShow's).
  std::vector<std::uint64_t> card_ms;
  std::uint64_t sum = 0;
  bool after_scenes = false;
  std::vector<std::uint64_t> closing;
  for (const auto& l : r.trace) {
    if (l.event == "delay" && l.scene == "PlayTitles") sum += std::stoull(l.arg);
    if (l.event == "check" && l.scene == "PlayTitles") {
      card_ms.push_back(sum);
      sum = 0;
    }
    if (l.event == "state" && l.scene == "PlayTitles") card_ms.push_back(sum);
    if (l.event == "state") {
      after_scenes = true;
      closing.clear();
    }
    if (after_scenes && l.event == "delay" && l.scene == "RunShow")
      closing.push_back(std::stoull(l.arg));
    ASSERT_EQ(l.hash == "-", l.event != "delay") << l.event;
    if (l.event == "delay") {
      EXPECT_EQ(l.hash.size(), 16u);
    }
  }
  EXPECT_EQ(card_ms, (std::vector<std::uint64_t>{5430, 4030, 5860, 5770}));
  ASSERT_GE(closing.size(), 4u);
  EXPECT_EQ(std::vector<std::uint64_t>(closing.end() - 4, closing.end()),
            (std::vector<std::uint64_t>{10, 10, 10, 300}));

  // The scenes in show order, each followed by its pause (a RunShow delay) and a check.
  std::vector<std::string> after;
  std::string pending;
  for (const auto& l : r.trace) {
    if (l.event == "state") pending = l.scene;
    if (pending.empty()) continue;
    if (l.event == "delay" && l.scene == "RunShow") pending += " " + l.arg;
    if (l.event == "check" || l.event == "closegraph") {
      after.push_back(pending + (l.event == "check" ? " check" : ""));
      pending.clear();
    }
  }
  const std::vector<std::string> expected_order = {"PlayTitles check", "PlayDay0 555 check",
                                                   "PlayDay1 2000 check", "PlayDay2 2000 check"};
  ASSERT_GE(after.size(), expected_order.size());
  EXPECT_EQ(std::vector<std::string>(after.begin(), after.begin() + 4), expected_order);

  for (const char* name : {"s/01-PlayTitles.png", "s/02-PlayDay0.png", "s/03-PlayDay1.png",
                           "s/04-PlayDay2.png", "s/closegraph.png"}) {
    struct stat st {};
    EXPECT_EQ(::stat((dir_ / name).c_str(), &st), 0) << name;
  }
}

TEST_F(ShowRun, EscapeEndsTheShowAtTheNextCheck) {
  // Title checks at 5430, 9460 and 15320 ms, RunShow's after the titles at 21090 ms. A key typed
  // at any time up to a check is read there.
  const std::pair<std::uint64_t, std::uint64_t> cases[] = {
      {0, 5430}, {5430, 5430}, {5431, 9460}, {9000, 9460}, {15320, 15320}, {21090, 21090}};
  for (auto [typed, ends] : cases) {
    const TracedRun r = Play("--keys " + std::to_string(typed) + ":esc");
    EXPECT_EQ(r.code, 1) << typed;
    EXPECT_EQ(r.out, "\n  ESC ?  You are morons !!!\n") << typed;
    ASSERT_GE(r.trace.size(), 4u);
    const std::vector<TraceLine> checks = EventsNamed(r.trace, "check");
    ASSERT_FALSE(checks.empty()) << typed;
    EXPECT_EQ(checks.back().t, ends) << typed;
    EXPECT_EQ(checks.back().arg, "27");
    EXPECT_EQ(Milestones(r.trace),
              (std::vector<std::string>{"exec cmodtsr.exe msx2.s3m", "initgraph -", "closegraph -",
                                        "exec cmodtsr.exe", "halt 1"}))
        << typed;
  }
}

TEST_F(ShowRun, OtherKeysAreDroppedOnePerCheck) {
  // 'a' is read at the first check; the extended key Up takes the second and third; ESC the fourth.
  const TracedRun r = Play("--keys 0:a,0:up,0:esc");
  EXPECT_EQ(r.code, 1);
  std::vector<std::string> checks;
  for (const TraceLine& l : EventsNamed(r.trace, "check"))
    checks.push_back(std::to_string(l.t) + ":" + l.arg);
  EXPECT_EQ(checks, (std::vector<std::string>{"5430:97", "9460:0", "15320:72", "21090:27"}));
}

TEST_F(ShowRun, BadCommandLinesAreOneLineAndWhereTheHelpIs) {
  for (const char* args : {"--bogus", "--speed=0", "--keys 5:nokey", "--scale 3", "--headless=1"}) {
    const TracedRun r = Play(args);
    EXPECT_EQ(r.code, 2) << args;
    EXPECT_EQ(r.err.rfind("tarvel: ", 0), 0u) << r.err;
    EXPECT_TRUE(r.err.ends_with("\nTry 'tarvel --help'.\n")) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 2) << r.err;
    EXPECT_EQ(r.out, "") << args;
  }
}

}  // namespace
}  // namespace tarvel::testing
