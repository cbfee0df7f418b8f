// What the controls do to the clock and the sound, shared by the window and the page: the
// seeks' targets (a thrown SeekRequest), the step back's microsecond landing after Jumped, the
// pause of show time and sound, the volume's gain.
#include "player/transport.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/runtime/machine.h"

namespace tarvel {
namespace {

// A source counting its frames: frame i is (i, -i).
class Counting final : public AudioSource {
 public:
  void Pull(float* stereo, std::size_t frames) override {
    for (std::size_t i = 0; i < frames; ++i, ++next) {
      stereo[2 * i] = static_cast<float>(next);
      stereo[2 * i + 1] = -static_cast<float>(next);
    }
  }
  std::size_t next = 1;
};

constexpr Chapter kChapters[] = {
    {"a", "A", 0, 10000}, {"b", "B", 10000, 30000}, {"c", "C", 30000, 60000}};

struct Fixture {
  Pacer pacer{1.0};
  ShapedSound sound;
  int seeks_left = 0;  // before_seek's calls
  Transport transport{pacer, sound, TransportSetup{.chapters = kChapters, .show_length_ms = 60000},
                      [this] { ++seeks_left; }};
  Fixture() { pacer.StartWait(0, 0, 60000); }  // show time 0 at clock 0
  // Where control at show time now_ms sends the show; nullopt when it stays.
  std::optional<std::uint64_t> SeekOf(Control control, std::uint64_t now_ms) {
    try {
      transport.Take(control, static_cast<Nanos>(now_ms) * kMillisecond);
    } catch (const SeekRequest& seek) {
      return seek.target_ms;
    }
    return std::nullopt;
  }
};

TEST(Transport, SeeksGoWhereTheControlSaysWithinTheShow) {
  const struct {
    Control control;
    std::uint64_t now_ms;
    std::optional<std::uint64_t> target;
  } cases[] = {
      {{Action::kSeekBy, 5000}, 12000, 17000},       {{Action::kSeekBy, -20000}, 12000, 0},
      {{Action::kSeekBy, 99000}, 12000, 59999},      {{Action::kNextChapter}, 12000, 30000},
      {{Action::kNextChapter}, 40000, std::nullopt}, {{Action::kPreviousChapter}, 30500, 10000},
      {{Action::kSeekToTenth, 5}, 0, 30000},         {{Action::kSeekTo, 45678}, 0, 45678},
      {{Action::kSeekTo, 70000}, 0, 59999},          {{Action::kSeekTo, -5}, 1000, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.control.action)) + " at " +
                 std::to_string(c.now_ms));
    Fixture f;
    EXPECT_EQ(f.SeekOf(c.control, c.now_ms), c.target);
    EXPECT_EQ(f.seeks_left, c.target ? 1 : 0);
  }
}

// Paused at a refresh's start, a step back goes to the start of the refresh before, to the
// microsecond once the run is there; a step forward moves show time to the next start in place.
TEST(Transport, StepsLandOnRefreshStartsToTheMicrosecond) {
  Fixture f;
  const Nanos at = 1000 * kMillisecond;  // show time 1,000,000 us: refresh 60's start
  EXPECT_FALSE(f.SeekOf({Action::kStep, 1}, 1000));
  EXPECT_TRUE(f.transport.paused());
  EXPECT_EQ(f.transport.ShowTimeUs(at + kSecond), RefreshStartUs(61));
  EXPECT_EQ(f.SeekOf({Action::kStep, -1}, 1000), RefreshStartUs(60) / 1000);
  f.transport.Jumped(at, RefreshStartUs(60) / 1000);
  EXPECT_EQ(f.transport.ShowTimeUs(at), RefreshStartUs(60));
  EXPECT_EQ(f.SeekOf({Action::kStep, -1}, 1000), RefreshStartUs(59) / 1000);
  f.transport.Jumped(at, RefreshStartUs(59) / 1000);
  EXPECT_EQ(f.transport.ShowTimeUs(at + 5 * kSecond), RefreshStartUs(59));  // still paused
}

// A pause holds show time and the sound (not pulled: it goes on where it stood); the volume
// is heard as loudness, its gain the square of the level; mute and a volume set unmute it.
TEST(Transport, PauseHoldsTimeAndSoundAndTheVolumeIsItsGain) {
  Fixture f;
  Counting source;
  f.sound.Attach(&source);
  std::vector<float> out(8);
  f.transport.Take({Action::kPlayPause}, 2 * kSecond);
  f.sound.Pull(out.data(), 4);
  EXPECT_EQ(out, std::vector<float>(8, 0.0f));
  EXPECT_EQ(f.transport.ShowTimeUs(9 * kSecond), 2'000'000u);
  f.transport.Take({Action::kPlayPause}, 9 * kSecond);
  EXPECT_EQ(f.transport.ShowTimeUs(10 * kSecond), 3'000'000u);
  f.transport.Take({Action::kSetVolume, 50}, 0);
  f.sound.Pull(out.data(), 1);
  EXPECT_EQ(out[0], 0.25f);  // frame 1, at the level's square
  f.transport.Take({Action::kMute}, 0);
  f.sound.Pull(out.data(), 1);
  EXPECT_EQ(out[0], 0.0f);
  f.transport.Take({Action::kSetVolume, 500}, 0);
  EXPECT_EQ(f.transport.volume(), 100);
  EXPECT_FALSE(f.transport.muted());
  f.sound.Pull(out.data(), 1);
  EXPECT_EQ(out[0], 3.0f);
}

// Steps forward are silent, and the sound then goes on where continuous play has it at the show
// time they went to: the source is skipped by the frames of show time stepped over, once, at the
// resume, at any speed (the frames read ahead for the rate too). A step back is a seek, whose
// replay places the music itself: the steps before it are not skipped again.
TEST(Transport, AfterStepsTheSoundGoesOnAtTheirShowTime) {
  // The first sound after a resume, paused after 1 s of wall time at speed, with forward steps
  // and then a step back (a seek) or not.
  const auto resumed = [](double speed, int forward, bool then_back) {
    Fixture f;
    Counting source;
    f.sound.Attach(&source);
    f.transport.Take({Action::kSetSpeed, static_cast<int>(speed * 100)}, 0);
    std::vector<float> out(2 * 48000);
    f.sound.Pull(out.data(), 48000);
    f.transport.Take({Action::kPlayPause}, kSecond);
    const std::size_t stood = source.next;
    for (int i = 0; i < forward; ++i) {
      f.transport.Take({Action::kStep, 1}, kSecond);
      f.sound.Pull(out.data(), 100);
      EXPECT_EQ(out[0], 0.0f) << "a step is silent";
      EXPECT_EQ(out[199], 0.0f);
    }
    if (then_back) {
      const std::optional<std::uint64_t> target = f.SeekOf({Action::kStep, -1}, 1000);
      EXPECT_TRUE(target);
      f.transport.Jumped(kSecond, target.value_or(0));
    }
    EXPECT_EQ(source.next, stood) << "the source stands while paused";
    f.transport.Take({Action::kPlayPause}, 2 * kSecond);
    f.sound.Pull(out.data(), 1);
    return out[0];
  };
  EXPECT_EQ(resumed(1.0, 0, false), 48001.0f);
  for (const double speed : {1.0, 2.0, 0.5}) {
    SCOPED_TRACE(speed);
    const float unstepped = resumed(speed, 0, false);
    // A refresh is 800 frames; 90 of them are 1.5 s.
    EXPECT_EQ(resumed(speed, 1, false) - unstepped, 800.0f);
    EXPECT_EQ(resumed(speed, 90, false) - unstepped, 72000.0f);
    EXPECT_EQ(resumed(speed, 5, true), unstepped);
  }
}

}  // namespace
}  // namespace tarvel
