// The whole show headless from the logo to the farewell: its trace figures, the StageState every
// scene leaves, escape at checks sampled across the show, and a digest of the whole trace.
#include <sys/wait.h>
#include <unistd.h>
#include <xxhash.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "tests/support/test_support.h"

namespace tarvel::testing {
namespace {

struct TraceLine {
  std::uint64_t t;
  std::string event, arg, scene, hash;
};

struct Outcome {
  int code = -1;
  std::string out;
  std::string trace_text;
  std::vector<TraceLine> trace;
};

std::string Slurp(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// One headless run in a fresh folder (no player, no module there), traced.
Outcome PlayShow(const std::string& extra) {
  char tmpl[] = "/tmp/tarvel-whole-XXXXXX";
  if (::mkdtemp(tmpl) == nullptr) return {};
  const std::string dir = tmpl;
  const std::string cmd = "cd '" + dir + "' && '" + ShowBinary() + "' --headless --trace t.tsv " +
                          extra + " >out.txt 2>/dev/null";
  const int status = std::system(cmd.c_str());
  Outcome o;
  o.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  o.out = Slurp(dir + "/out.txt");
  o.trace_text = Slurp(dir + "/t.tsv");
  std::istringstream in(o.trace_text);
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) {
    std::istringstream f(line);
    TraceLine l;
    std::string t;
    std::getline(f, t, '\t');
    l.t = std::stoull(t);
    std::getline(f, l.event, '\t');
    std::getline(f, l.arg, '\t');
    std::getline(f, l.scene, '\t');
    std::getline(f, l.hash, '\t');
    o.trace.push_back(l);
  }
  std::system(("rm -rf '" + dir + "'").c_str());
  return o;
}

const Outcome& FullRun() {
  static const Outcome run = PlayShow("");
  return run;
}

TEST(WholeShow, PlaysFromTheLogoToTheFarewell) {
  const Outcome& r = FullRun();
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out, "Bye, bye !\n");
  std::size_t delays = 0, checks = 0;
  std::uint64_t total = 0;
  std::vector<std::string> milestones;
  for (const auto& l : r.trace) {
    if (l.event == "delay") {
      ++delays;
      total += std::stoull(l.arg);
    }
    if (l.event == "check") ++checks;
    if (l.event == "exec" || l.event == "initgraph" || l.event == "closegraph" || l.event == "halt")
      milestones.push_back(l.event + " " + l.arg);
  }
  EXPECT_EQ(delays, 53996u);
  EXPECT_EQ(total, 255725u);
  EXPECT_EQ(checks, 483u);
  EXPECT_EQ(milestones, (std::vector<std::string>{"exec cmodtsr.exe msx2.s3m", "initgraph -",
                                                  "closegraph -", "exec cmodtsr.exe", "halt 0"}));
}

TEST(WholeShow, EverySceneLeavesItsStageState) {
  // Day 4 leaves in Size the last value its smoke drew from the generator; the run is
  // deterministic, so that value is fixed too, but it is a product of the generator, not a
  // figure of the script.
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"PlayTitles", "ManX=0 ManY=0 PropX=7 PropY=331 LegA=0 LegB=0 Step=0 Size=5 Aux=0"},
      {"PlayDay0", "ManX=-30 ManY=385 PropX=230 PropY=370 LegA=10 LegB=12 Step=10 Size=30 Aux=50"},
      {"PlayDay1", "ManX=345 ManY=410 PropX=185 PropY=370 LegA=10 LegB=12 Step=7 Size=30 Aux=50"},
      {"PlayDay2", "ManX=342 ManY=388 PropX=230 PropY=420 LegA=10 LegB=12 Step=4 Size=30 Aux=150"},
      {"PlayDay3", "ManX=364 ManY=350 PropX=230 PropY=360 LegA=10 LegB=12 Step=18 Size=30 Aux=250"},
      {"PlayDay4", "ManX=295 ManY=330 PropX=230 PropY=370 LegA=10 LegB=12 Step=10 Size=* Aux=360"},
      {"PlayDay5", "ManX=375 ManY=410 PropX=230 PropY=447 LegA=10 LegB=12 Step=7 Size=3 Aux=378"},
      {"PlayDay6", "ManX=390 ManY=400 PropX=230 PropY=370 LegA=10 LegB=12 Step=7 Size=30 Aux=555"},
      {"PlayDay7", "ManX=526 ManY=413 PropX=531 PropY=424 LegA=10 LegB=12 Step=9 Size=30 Aux=55"},
      {"PlayDayX", "ManX=595 ManY=420 PropX=230 PropY=370 LegA=9 LegB=9 Step=19 Size=30 Aux=150"},
      {"PlayGreetings",
       "ManX=300 ManY=420 PropX=-272 PropY=370 LegA=9 LegB=9 Step=19 Size=30 Aux=155"},
  };
  std::vector<std::pair<std::string, std::string>> seen;
  for (const auto& l : FullRun().trace)
    if (l.event == "state") seen.emplace_back(l.scene, l.arg);
  ASSERT_EQ(seen.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(seen[i].first, expected[i].first);
    std::string want = expected[i].second;
    std::string got = seen[i].second;
    const auto star = want.find('*');
    if (star != std::string::npos) {
      const auto end = got.find(' ', star);
      const int size = std::stoi(got.substr(star, end - star));
      EXPECT_GE(size, 0);
      EXPECT_LT(size, 40);
      got = got.substr(0, star) + "*" + got.substr(end);
    }
    EXPECT_EQ(got, want) << expected[i].first;
  }
}

TEST(WholeShow, EscapeEndsTheShowAtExactlyTheSampledCheck) {
  // The checks of the full run, in order; ESC typed at a check's show time is read there.
  std::vector<TraceLine> checks;
  for (const auto& l : FullRun().trace)
    if (l.event == "check") checks.push_back(l);
  ASSERT_EQ(checks.size(), 483u);
  std::vector<std::size_t> sample = {0, 1, 2, 3, 4, 5};  // the title checks and RunShow's
  for (std::size_t i = 0; i < checks.size(); ++i) {
    if (checks[i].scene == "PlayDay3" && sample.size() == 6) sample.push_back(i);  // EnterTower
    if (checks[i].scene == "PlayGreetings" && checks[i - 1].scene != "PlayGreetings")
      sample.push_back(i);  // first of the greetings
  }
  sample.push_back(checks.size() - 1);  // the last of the greetings
  for (std::size_t i : sample) {
    // Typed just after the check before, or at 0: read only at check i.
    const std::uint64_t typed = i == 0 ? 0 : checks[i - 1].t + 1;
    const Outcome r = PlayShow("--keys " + std::to_string(typed) + ":esc");
    EXPECT_EQ(r.code, 1) << i;
    EXPECT_EQ(r.out, "\n  ESC ?  You are morons !!!\n") << i;
    std::size_t n = 0;
    const TraceLine* last = nullptr;
    for (const auto& l : r.trace)
      if (l.event == "check") {
        ++n;
        last = &l;
      }
    EXPECT_EQ(n, i + 1) << i;
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->arg, "27");
    EXPECT_EQ(last->t, checks[i].t) << i;
    EXPECT_EQ(last->scene, checks[i].scene) << i;
  }
}

// Pins the whole picture and timing of the show. Update only when a change to the picture is
// intended, and say why in the commit.
constexpr std::uint64_t kTraceDigest = 0xf4d9764e55a4a5bc;

TEST(WholeShow, TraceDigestIsPinned) {
  const std::string& text = FullRun().trace_text;
  const std::uint64_t digest = XXH3_64bits(text.data(), text.size());
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(digest));
  EXPECT_EQ(digest, kTraceDigest) << "trace digest is " << hex;
}

}  // namespace
}  // namespace tarvel::testing
