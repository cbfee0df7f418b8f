// The whole show headless from the logo to the farewell: its trace figures, the StageState every
// scene leaves, escape at checks sampled across the show, and digests of the trace, whole and
// scene by scene.
#include <xxhash.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "tests/support/scene_fixture.h"
#include "tests/support/test_support.h"
#include "tests/support/trace_reader.h"

namespace tarvel::testing {
namespace {

// One headless run in a fresh folder (no player, no module there), traced.
TracedRun PlayShow(const std::string& extra) {
  const ScratchDir dir;
  return PlayHeadless(dir.path(), extra);
}

const TracedRun& FullRun() {
  static const TracedRun run = PlayShow("");
  return run;
}

std::string Hex(std::uint64_t v) {
  char hex[19];
  std::snprintf(hex, sizeof hex, "0x%016llx", static_cast<unsigned long long>(v));
  return hex;
}

TEST(WholeShow, PlaysFromTheLogoToTheFarewell) {
  const TracedRun& r = FullRun();
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out, "Bye, bye !\n");
  std::size_t delays = 0;
  std::uint64_t total = 0;
  for (const TraceLine& l : EventsNamed(r.trace, "delay")) {
    ++delays;
    total += std::stoull(l.arg);
  }
  EXPECT_EQ(delays, 53996u);
  EXPECT_EQ(total, 255725u);
  EXPECT_EQ(EventsNamed(r.trace, "check").size(), 483u);
  EXPECT_EQ(Milestones(r.trace),
            (std::vector<std::string>{"exec cmodtsr.exe msx2.s3m", "initgraph -", "closegraph -",
                                      "exec cmodtsr.exe", "halt 0"}));
}

// The same table the scenes' own tests check their end against, and hand over from.
TEST(WholeShow, EverySceneLeavesItsStageState) {
  std::vector<std::string> expected, seen;
  for (const SceneEnd& e : SceneEnds()) expected.push_back(std::string(e.scene) + " " + e.stage);
  for (const TraceLine& l : EventsNamed(FullRun().trace, "state"))
    seen.push_back(l.scene + " " + l.arg);
  EXPECT_EQ(seen, expected);
}

TEST(WholeShow, EscapeEndsTheShowAtExactlyTheSampledCheck) {
  // The checks of the full run, in order; ESC typed at a check's show time is read there.
  const std::vector<TraceLine> checks = EventsNamed(FullRun().trace, "check");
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
    const TracedRun r = PlayShow("--keys " + std::to_string(typed) + ":esc");
    EXPECT_EQ(r.code, 1) << i;
    EXPECT_EQ(r.out, "\n  ESC ?  You are morons !!!\n") << i;
    const std::vector<TraceLine> read = EventsNamed(r.trace, "check");
    EXPECT_EQ(read.size(), i + 1) << i;
    ASSERT_FALSE(read.empty());
    EXPECT_EQ(read.back().arg, "27");
    EXPECT_EQ(read.back().t, checks[i].t) << i;
    EXPECT_EQ(read.back().scene, checks[i].scene) << i;
  }
}

// Pins the whole picture and timing of the show. Update only when a change to the picture is
// intended, and say why in the commit.
constexpr std::uint64_t kTraceDigest = 0x82c6e1e4e2bceaa3;

TEST(WholeShow, TraceDigestIsPinned) {
  const std::string& text = FullRun().trace_text;
  const std::uint64_t digest = XXH3_64bits(text.data(), text.size());
  EXPECT_EQ(digest, kTraceDigest) << "trace digest is " << Hex(digest);
}

std::uint64_t Fnv1a(std::uint64_t h, std::string_view bytes) {
  for (const char c : bytes) {
    h ^= static_cast<unsigned char>(c);
    h *= 0x100000001b3u;
  }
  return h;
}

// A digest of each scene's lines (FNV-1a 64). A line's time counts from the first line of the
// stretch of that scene's lines it stands in, so a scene that runs longer or shorter changes its
// own digest and not those of the scenes after it; a new stretch is marked in the digest too.
std::map<std::string, std::uint64_t> SceneDigests(const std::vector<TraceLine>& trace) {
  std::map<std::string, std::uint64_t> digests;
  const std::string* scene = nullptr;
  std::uint64_t stretch_start = 0;
  for (const TraceLine& l : trace) {
    auto [it, added] = digests.try_emplace(l.scene, 0xcbf29ce484222325u);
    std::uint64_t& h = it->second;
    if (scene == nullptr || *scene != l.scene) {
      stretch_start = l.t;
      h = Fnv1a(h, "\x1e");
    }
    scene = &l.scene;
    h = Fnv1a(h, std::to_string(l.t - stretch_start) + '\t' + l.event + '\t' + l.arg + '\t' +
                     l.hash + '\n');
  }
  return digests;
}

// Pins each scene's picture and timing, so a change names the scenes it touched. RunShow's lines
// are the start, the pause and check after each scene, and the ending. Update a digest only when
// a change to that scene is intended.
TEST(WholeShow, TraceDigestOfEverySceneIsPinned) {
  const std::pair<const char*, std::uint64_t> pinned[] = {
      {"RunShow", 0x5ceb43e9c35f8fc6},  {"PlayTitles", 0x5e9cc5732bd07420},
      {"PlayDay0", 0xdd70404a588abbe1}, {"PlayDay1", 0x028c84043bd5a871},
      {"PlayDay2", 0x573300fb13b8c3f1}, {"PlayDay3", 0x2107fc62407553b6},
      {"PlayDay4", 0xac2ae0e6a387a600}, {"PlayDay5", 0xdd291a3bf8d57684},
      {"PlayDay6", 0x992a5d583844a5eb}, {"PlayDay7", 0x7aa03fefc75723eb},
      {"PlayDayX", 0xed2bb79f698d84eb}, {"PlayGreetings", 0x8363ce273ec4357b},
  };
  std::map<std::string, std::uint64_t> digests = SceneDigests(FullRun().trace);
  for (const auto& [scene, digest] : pinned) {
    const auto it = digests.find(scene);
    if (it == digests.end()) {
      ADD_FAILURE() << scene << " has no line in the trace";
      continue;
    }
    EXPECT_EQ(Hex(it->second), Hex(digest)) << scene << " digest is " << Hex(it->second);
    digests.erase(it);
  }
  for (const auto& [scene, digest] : digests)
    ADD_FAILURE() << "the trace has lines of " << scene << ", whose digest is not pinned";
}

}  // namespace
}  // namespace tarvel::testing
