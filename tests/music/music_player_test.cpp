// Tests of the music player without an audio device: loading and checking modules, Exec's
// built-in "cmodtsr.exe", offline rendering in step with show time, and the default tune.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "music/module_player.h"
#include "music/rendered_ahead.h"
#include "music/resident_player.h"
#include "platform/runtime/run.h"
#include "platform/runtime/runtime.h"
#include "tests/music/music_fixtures.h"
#include "tests/support/test_support.h"

namespace tarvel {
namespace {

using testing::Peak;

std::vector<float> RenderDirect(ModulePlayer& m, std::size_t frames) {
  std::vector<float> out(2 * frames);
  m.Render(out.data(), frames);
  return out;
}

TEST(ModulePlayer, PlaysAModuleAndLoopsAtItsEnd) {
  const std::vector<std::uint8_t> bytes = testing::TinyModule();
  std::string why;
  auto m = ModulePlayer::Load(bytes, why);
  ASSERT_TRUE(m) << why;
  EXPECT_NEAR(m->duration_seconds(), 7.68, 0.01);
  EXPECT_GT(Peak(RenderDirect(*m, kAudioRate / 10)), 0.05f);
  // Past the end of the order list it starts over instead of going quiet.
  m->Skip(static_cast<std::size_t>(7.7 * kAudioRate));
  EXPECT_GT(Peak(RenderDirect(*m, kAudioRate / 10)), 0.05f);
}

TEST(ModulePlayer, EveryCutOfAModuleIsRefused) {
  // The decoder plays a cut-short file without complaint; the player's own check catches every
  // cut, wherever it falls: header, sample headers, patterns or sample data.
  const std::vector<std::uint8_t> bytes = testing::TinyModule();
  std::string why;
  ASSERT_TRUE(ModulePlayer::Load(bytes, why)) << why;
  for (std::size_t size = 1; size < bytes.size(); ++size) {
    std::span<const std::uint8_t> cut(bytes.data(), size);
    EXPECT_FALSE(ModulePlayer::Load(cut, why)) << size;
  }
  EXPECT_EQ(S3mTruncation(bytes), "");
  EXPECT_EQ(S3mTruncation(std::span<const std::uint8_t>(bytes.data(), bytes.size() - 1)),
            "sample 2 is cut short");
}

TEST(RenderedAhead, HandsOutTheModuleInOrderWhateverTheDeviceTakes) {
  // Takes of every size, across and within blocks, give the module's frames in order: none left
  // out or repeated where a block ends.
  const std::vector<std::uint8_t> bytes = testing::TinyModule();
  std::string why;
  auto taken = ModulePlayer::Load(bytes, why);
  auto direct = ModulePlayer::Load(bytes, why);
  ASSERT_TRUE(taken && direct) << why;
  RenderedAhead ahead(*taken);
  const std::size_t block = RenderedAhead::kFrames;
  std::vector<float> got;
  // The first three end one frame short of a block, the next takes that frame alone.
  for (const std::size_t n : {std::size_t{1}, std::size_t{511}, block - 513, std::size_t{1}, block,
                              std::size_t{3}, 2 * block + 7, std::size_t{0}, block - 11}) {
    std::vector<float> part(2 * n);
    ahead.Take(part.data(), n);
    got.insert(got.end(), part.begin(), part.end());
  }
  // The same module rendered a block at a time, as the block is.
  std::vector<float> want;
  while (want.size() < got.size()) {
    const std::vector<float> part = RenderDirect(*direct, block);
    want.insert(want.end(), part.begin(), part.end());
  }
  want.resize(got.size());
  EXPECT_EQ(got, want);
  EXPECT_GT(Peak(got), 0.05f);
}

class ResidentPlayerTest : public testing::HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    ASSERT_FALSE(dir_.path().empty());
  }
  std::vector<float> Render(std::uint64_t from, std::uint64_t to) {
    std::vector<float> out;
    player().RenderShowTime(from, to, out);
    EXPECT_EQ(out.size(), 2 * (to - from) * kAudioRate / 1000);
    return out;
  }
  testing::ScratchDir dir_;
};

TEST_F(ResidentPlayerTest, ExecStartsAndStopsTheBuiltInPlayerInStepWithShowTime) {
  const std::vector<std::uint8_t> bytes = testing::TinyModule();
  testing::WriteBytes(dir_ / "msx2.s3m", bytes);
  testing::InDirectory here(dir_.path());
  testing::StderrCapture err;

  Delay(500);
  EXPECT_EQ(Exec("cmodtsr.exe", " msx2.s3m"), 0);
  EXPECT_TRUE(player().playing());
  EXPECT_EQ(player().started_at_ms(), 500u);

  // Before the start: silence. From the start: the module from its first frame, as the decoder
  // renders it alone; a span left out is skipped, not played late.
  std::string why;
  auto direct = ModulePlayer::Load(bytes, why);
  ASSERT_TRUE(direct);
  EXPECT_EQ(Peak(Render(0, 500)), 0.0f);
  EXPECT_EQ(Render(500, 600), RenderDirect(*direct, kAudioRate / 10));
  direct->Skip(kAudioRate / 10);
  EXPECT_EQ(Render(700, 750), RenderDirect(*direct, kAudioRate / 20));

  Delay(250);
  EXPECT_EQ(Exec("cmodtsr.exe", ""), 0);
  EXPECT_FALSE(player().playing());
  EXPECT_EQ(Peak(Render(750, 1000)), 0.0f);
  // A command line of spaces is empty too; stopping twice does no harm.
  EXPECT_EQ(Exec("cmodtsr.exe", "   "), 0);
  EXPECT_EQ(err.Take(), "");
}

TEST_F(ResidentPlayerTest, ANativeProgramComesFirstAndOtherNamesStillFail) {
  testing::WriteBytes(dir_ / "msx2.s3m", testing::TinyModule());
  testing::InDirectory here(dir_.path());
  testing::StderrCapture err;

  // A runnable program of the player's name is run instead, with its arguments split on spaces.
  std::ofstream(dir_ / "cmodtsr.exe") << "#!/bin/sh\necho \"$#:$1\" > ran.txt\n";
  ASSERT_EQ(::chmod((dir_ / "cmodtsr.exe").c_str(), 0755), 0);
  EXPECT_EQ(Exec("cmodtsr.exe", " msx2.s3m"), 0);
  EXPECT_EQ(testing::Slurp(dir_ / "ran.txt"), "1:msx2.s3m\n");
  EXPECT_FALSE(player().playing());

  // A file of that name that can't run here (a DOS program, say) leaves it to the built-in one.
  testing::WriteBytes(dir_ / "cmodtsr.exe", {'M', 'Z', 0, 0});
  EXPECT_EQ(Exec("cmodtsr.exe", " msx2.s3m"), 0);
  EXPECT_TRUE(player().playing());
  ASSERT_EQ(::chmod((dir_ / "cmodtsr.exe").c_str(), 0755), 0);
  EXPECT_EQ(Exec("cmodtsr.exe", ""), 0);
  EXPECT_FALSE(player().playing());

  EXPECT_NE(Exec("player.exe", " msx2.s3m"), 0);
  EXPECT_FALSE(player().playing());
  EXPECT_EQ(err.Take(), "");
}

struct BadModule {
  const char* kind;
  const char* reason;
};

// Makes msx2.s3m in dir as the kind of bad file named.
void MakeBadModule(const std::string& kind, const testing::ScratchDir& dir) {
  const std::string path = dir / "msx2.s3m";
  std::vector<std::uint8_t> good = testing::TinyModule();
  if (kind == "missing") return;
  if (kind == "directory") {
    ASSERT_EQ(::mkdir(path.c_str(), 0755), 0);
  } else if (kind == "empty") {
    testing::WriteBytes(path, {});
  } else if (kind == "truncated") {
    good.resize(good.size() / 2);
    testing::WriteBytes(path, good);
  } else if (kind == "garbage") {
    std::vector<std::uint8_t> noise(4096);
    std::uint32_t r = 7;
    for (auto& b : noise) b = static_cast<std::uint8_t>((r = r * 1664525u + 1013904223u) >> 24);
    testing::WriteBytes(path, noise);
  } else if (kind == "text") {
    testing::WriteBytes(path, {'m', 'u', 's', 'i', 'c', '\n'});
  } else if (kind == "oversized" || kind == "at the limit") {  // sparse, so quick to make
    testing::WriteBytes(path, good);
    const off_t size = static_cast<off_t>(kMaxModuleBytes) + (kind == "oversized" ? 1 : 0);
    ASSERT_EQ(::truncate(path.c_str(), size), 0);
  }
}

TEST_F(ResidentPlayerTest, BadModulesGiveOneLineAndASilentShowWithTheNormalExitCode) {
  const BadModule cases[] = {
      {"missing", "cannot open it (No such file or directory)"},
      {"directory", "cannot read it (Is a directory)"},
      {"empty", "the file is empty"},
      {"truncated", "the module is truncated: "},
      {"garbage", "not a module libopenmpt can read"},
      {"text", "not a module libopenmpt can read"},
      {"oversized", "the file is larger than 64 MiB"},
  };
  for (const BadModule& c : cases) {
    SCOPED_TRACE(c.kind);
    testing::ScratchDir dir;
    MakeBadModule(c.kind, dir);
    const std::string expected = std::string("tarvel: music msx2.s3m: ") + c.reason;
    {
      testing::InDirectory here(dir.path());
      testing::StderrCapture err;
      EXPECT_NE(Exec("cmodtsr.exe", " msx2.s3m"), 0);
      EXPECT_FALSE(player().playing());
      EXPECT_EQ(Peak(Render(run().show_time(), run().show_time() + 100)), 0.0f);
      const std::string line = err.Take();
      EXPECT_EQ(line.rfind(expected, 0), 0u) << line;
      EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1) << line;
      EXPECT_TRUE(line.ends_with("; playing without music\n")) << line;
    }
    // The whole show: it plays to the end as usual, with that one line.
    const std::string cmd =
        "cd '" + dir.path() + "' && '" + testing::ShowBinary() + "' --headless >out.txt 2>err.txt";
    const int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(testing::Slurp(dir / "out.txt"), "Bye, bye !\n");
    const std::string err = testing::Slurp(dir / "err.txt");
    EXPECT_EQ(err.rfind(expected, 0), 0u) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  }
  // One byte less than too large is still read: a module padded with zeros to 64 MiB plays.
  testing::ScratchDir dir;
  MakeBadModule("at the limit", dir);
  testing::InDirectory here(dir.path());
  testing::StderrCapture err;
  EXPECT_EQ(Exec("cmodtsr.exe", " msx2.s3m"), 0);
  EXPECT_TRUE(player().playing());
  EXPECT_EQ(err.Take(), "");
}

TEST_F(ResidentPlayerTest, AnUnreadableModuleIsReportedAsSuch) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
  testing::WriteBytes(dir_ / "msx2.s3m", testing::TinyModule());
  ASSERT_EQ(::chmod((dir_ / "msx2.s3m").c_str(), 0), 0);
  testing::InDirectory here(dir_.path());
  testing::StderrCapture err;
  EXPECT_NE(Exec("cmodtsr.exe", " msx2.s3m"), 0);
  EXPECT_EQ(err.Take(),
            "tarvel: music msx2.s3m: cannot open it (Permission denied); playing without music\n");
}

// The folders come from the environment (XDG_DATA_HOME, XDG_DATA_DIRS): whatever they hold, the
// message stays one line and sends no control sequence to the terminal.
TEST_F(ResidentPlayerTest, TheFoldersLookedInAreEchoedEscaped) {
  player().SetFallbackFolders({"/x\nb/tarvel/", "/x\x1b[2J\ty/tarvel/"});
  testing::InDirectory here(dir_.path());
  testing::StderrCapture err;
  EXPECT_NE(Exec("cmodtsr.exe", " msx2.s3m"), 0);
  EXPECT_EQ(err.Take(),
            "tarvel: music msx2.s3m: cannot open it (No such file or directory); looked also in "
            "/x\\nb/tarvel/, /x\\x1b[2J\\ty/tarvel/; playing without music\n");
}

TEST(DefaultTune, RunsOverAMinuteBeforeItLoopsAndNeverClips) {
  std::string why;
  auto tune = ModulePlayer::LoadFile(testing::DefaultTune(), why);
  ASSERT_TRUE(tune) << why;
  const double seconds = tune->duration_seconds();
  EXPECT_GE(seconds, 60.0);
  // One whole pass, second by second: sound in every second, and the peak below full scale.
  float peak = 0;
  std::vector<float> second(2 * kAudioRate);
  for (int s = 0; s < static_cast<int>(seconds); ++s) {
    tune->Render(second.data(), kAudioRate);
    const float p = Peak(second);
    EXPECT_GT(p, 0.05f) << "second " << s;
    peak = std::max(peak, p);
  }
  EXPECT_LT(peak, 0.95f);
  EXPECT_GT(peak, 0.3f);
}

TEST_F(ResidentPlayerTest, AReplayPutsTheMusicWhereContinuousPlayHasIt) {
  const std::vector<std::uint8_t> bytes = testing::TinyModule();
  testing::WriteBytes(dir_ / "msx2.s3m", bytes);
  testing::InDirectory here(dir_.path());
  std::string why;
  auto direct = ModulePlayer::Load(bytes, why);
  ASSERT_TRUE(direct);
  // Started at 500 ms during a replay to 9,000 ms (past the module's loop at 7.68 s): from there
  // on the sound is the module's, sample for sample, as if it had played all along.
  player().Replayed(" msx2.s3m", 500);
  EXPECT_FALSE(player().playing());
  player().ReplayEnded(9000);
  EXPECT_TRUE(player().playing());
  EXPECT_EQ(player().started_at_ms(), 500u);
  direct->Skip(8500 * kAudioRate / 1000);
  EXPECT_EQ(Render(9000, 9100), RenderDirect(*direct, kAudioRate / 10));
  // A stop noted last, or nothing noted, leaves it silent.
  player().Replayed(" msx2.s3m", 0);
  player().Replayed("", 100);
  player().ReplayEnded(200);
  EXPECT_FALSE(player().playing());
}

TEST_F(ResidentPlayerTest, EachSeekStartsAMissingModuleAgainButSaysSoOnce) {
  player().SetFallbackFolders({});
  testing::InDirectory here(dir_.path());
  testing::StderrCapture err;
  EXPECT_NE(Exec("cmodtsr.exe", " msx2.s3m"), 0);
  for (const std::uint64_t seek_to : {9000, 4000, 12000}) {
    player().Replayed(" msx2.s3m", 500);
    player().ReplayEnded(seek_to);
    EXPECT_FALSE(player().playing());
  }
  EXPECT_EQ(err.Take(),
            "tarvel: music msx2.s3m: cannot open it (No such file or directory); playing without "
            "music\n");
}

TEST(DefaultTune, ALiveSeekLandsWithinTenMillisecondsOfContinuousPlay) {
  std::string why;
  // At 30 s, and at 100 s, past its first loop.
  for (const std::uint64_t at_ms : {30000u, 100000u}) {
    auto played = ModulePlayer::LoadFile(testing::DefaultTune(), why);
    auto sought = ModulePlayer::LoadFile(testing::DefaultTune(), why);
    ASSERT_TRUE(played && sought) << why;
    const std::uint64_t frame = at_ms * kAudioRate / 1000;
    constexpr std::size_t kSpan = kAudioRate / 5;
    constexpr std::size_t kReach = kAudioRate / 100;  // 10 ms
    // Continuous play from 10 ms before the place, and the sought sound from it: the sought one
    // must match continuous play somewhere within 10 ms of its own place.
    played->Skip(static_cast<std::size_t>(frame) - kReach);
    const std::vector<float> want = RenderDirect(*played, kSpan + 2 * kReach);
    sought->SeekNear(frame);
    const std::vector<float> got = RenderDirect(*sought, kSpan);
    double best = 1e30;
    for (std::size_t shift = 0; shift <= 2 * kReach; ++shift) {
      double error = 0;
      for (std::size_t i = 0; i < 2 * kSpan; ++i) {
        const double d = got[i] - want[2 * shift + i];
        error += d * d;
      }
      best = std::min(best, error);
    }
    double energy = 0;
    for (const float v : got) energy += double{v} * v;
    ASSERT_GT(energy, 1.0) << at_ms;
    // Past a loop a note held over from the pass before may differ a little; out of step, the
    // error would be of the sound's own size.
    EXPECT_LT(best, energy * 1e-2) << at_ms;
  }
}

}  // namespace
}  // namespace tarvel
