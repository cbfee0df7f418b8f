// Tests of the music through a real audio device: SDL's disk audio driver writes what the device
// plays to a file, so the tests can see when the music sounds and when it has stopped, for the
// show's own stop and for every ending.
#include <SDL.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "app/compose_run.h"
#include "app/native_programs.h"
#include "machines/window/sdl_audio.h"
#include "machines/window/window_machine.h"
#include "music/module_player.h"
#include "platform/graphics/graphics.h"
#include "platform/runtime/machine.h"
#include "platform/runtime/run.h"
#include "platform/runtime/runtime.h"
#include "tests/music/music_fixtures.h"
#include "tests/support/test_support.h"

namespace tarvel {
namespace {

using namespace std::chrono_literals;

// What the device played: 16-bit stereo frames at 48 kHz.
struct Played {
  std::vector<std::int16_t> samples;
  std::size_t frames() const { return samples.size() / 2; }
  // Frames from the start until the first, and from the last loud one to the end.
  std::size_t LeadingQuiet() const {
    for (std::size_t i = 0; i < samples.size(); ++i)
      if (Loud(i)) return i / 2;
    return frames();
  }
  std::size_t TrailingQuiet() const {
    for (std::size_t i = samples.size(); i > 0; --i)
      if (Loud(i - 1)) return frames() - (i - 1) / 2 - 1;
    return frames();
  }
  bool Loud(std::size_t i) const { return samples[i] > 300 || samples[i] < -300; }
};

Played ReadPlayed(const std::string& path) {
  const std::string bytes = testing::Slurp(path);
  Played p;
  p.samples.resize(bytes.size() / 2);
  for (std::size_t i = 0; i < p.samples.size(); ++i) {
    p.samples[i] = static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[2 * i]) |
                                             (static_cast<std::uint8_t>(bytes[2 * i + 1]) << 8));
  }
  return p;
}

// Standard error without the notes SDL's disk driver writes about itself.
std::string WithoutDiskDriverNotes(const std::string& err) {
  std::string kept;
  std::size_t begin = 0;
  while (begin < err.size()) {
    std::size_t end = err.find('\n', begin);
    end = end == std::string::npos ? err.size() : end + 1;
    if (err.compare(begin, 9, "CRITICAL:") != 0) kept += err.substr(begin, end - begin);
    begin = end;
  }
  return kept;
}

// A stopped device goes on to the end of the buffer it was filling in silence (the first 240
// frames fade out), and writes no more once closed.
constexpr std::size_t kQuietAfterStop = SdlAudio::kBufferFrames - 240 - 40;
// The device pulls a buffer at a time on its own thread, and on a loaded machine it may take a
// few before it sees the start: the music begins within four buffers.
constexpr std::size_t kQuietBeforeStart = 4 * SdlAudio::kBufferFrames;

class MusicAudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(dir_.path().empty());
    testing::WriteBytes(dir_ / "msx2.s3m", testing::TinyModule());
    audio_file_ = dir_ / "audio.raw";
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", audio_file_.c_str(), 1);
    ResetGraphics();
  }
  void TearDown() override {
    run_.reset();
    ResetGraphics();
    unsetenv("SDL_VIDEODRIVER");
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
  }
  void NewRun() {
    console_ = std::tmpfile();
    run_ = std::make_unique<tarvel::Run>(MakeWindowMachine(WindowOptions{.scale = 1}),
                                         Console(console_, false));
    player_ = &InstallPrograms(*run_, NativeProgramFiles());
  }
  std::uintmax_t AudioBytes() const {
    struct stat st {};
    return ::stat(audio_file_.c_str(), &st) == 0 ? static_cast<std::uintmax_t>(st.st_size) : 0;
  }
  // After the run has finished: the device is closed and writes nothing more.
  void ExpectNoMoreAudio() {
    const std::uintmax_t size = AudioBytes();
    std::this_thread::sleep_for(150ms);
    EXPECT_EQ(AudioBytes(), size);
  }

  testing::ScratchDir dir_;
  std::string audio_file_;
  std::unique_ptr<tarvel::Run> run_;
  ResidentPlayer* player_ = nullptr;
  std::FILE* console_ = nullptr;
};

TEST_F(MusicAudioTest, TheDevicePlaysFromTheStartingExecAndIsSilentAfterTheStoppingOne) {
  testing::InDirectory here(dir_.path());
  NewRun();
  testing::StderrCapture err;
  EXPECT_EQ(Exec("cmodtsr.exe", " msx2.s3m"), 0);
  Delay(400);
  const Played playing = ReadPlayed(audio_file_);
  EXPECT_EQ(Exec("cmodtsr.exe", ""), 0);
  Delay(400);
  run_->Finish();
  ExpectNoMoreAudio();
  EXPECT_EQ(WithoutDiskDriverNotes(err.Take()), "");

  // The device opened with the start and sounded at once.
  ASSERT_GT(playing.frames(), kAudioRate / 10);
  EXPECT_LE(playing.LeadingQuiet(), kQuietBeforeStart);
  EXPECT_LT(playing.TrailingQuiet(), 1024u);
  // After the stop: no more music, silence for the rest of the run.
  const Played all = ReadPlayed(audio_file_);
  EXPECT_GT(all.frames(), playing.frames());
  EXPECT_GE(all.TrailingQuiet(), all.frames() - playing.frames() - 2048);
  EXPECT_GE(all.TrailingQuiet(), static_cast<std::size_t>(kAudioRate / 4));
}

TEST_F(MusicAudioTest, ClosingTheWindowStopsTheMusicBeforeTheEnd) {
  testing::InDirectory here(dir_.path());
  NewRun();
  if (!run_->machine().OpenScreen()) GTEST_SKIP() << "no offscreen video";
  EXPECT_EQ(Exec("cmodtsr.exe", " msx2.s3m"), 0);
  Delay(300);
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  int code = -1;
  try {
    Delay(1000);
  } catch (const HaltRequest& halt) {
    code = halt.code;
  }
  EXPECT_EQ(code, 1);
  run_->Finish();
  EXPECT_FALSE(player_->playing());
  ExpectNoMoreAudio();
  const Played all = ReadPlayed(audio_file_);
  EXPECT_GT(all.frames(), kAudioRate / 10);
  EXPECT_LE(all.LeadingQuiet(), kQuietBeforeStart);
  EXPECT_GE(all.TrailingQuiet(), kQuietAfterStop);
}

// The whole show in a window under the offscreen video and disk audio drivers.
struct ShowResult {
  int code = -1;
  std::string err;
  Played played;
};

class MusicShowTest : public MusicAudioTest {
 protected:
  std::string Environment() const {
    return "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=" + driver_ + " SDL_DISKAUDIOFILE=audio.raw ";
  }
  ShowResult Play(const std::string& args) {
    const std::string cmd = "cd '" + dir_.path() + "' && " + Environment() + "'" +
                            testing::ShowBinary() + "' " + args + " >out.txt 2>err.txt";
    const int status = std::system(cmd.c_str());
    ShowResult r;
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.err = WithoutDiskDriverNotes(testing::Slurp(dir_ / "err.txt"));
    r.played = ReadPlayed(audio_file_);
    return r;
  }
  std::string driver_ = "disk";
};

TEST_F(MusicShowTest, TheFarewellAndEscEndingsStopTheMusicBeforeTheProcessExits) {
  struct Case {
    const char* args;
    int code;
  };
  for (const Case& c : {Case{"--speed 50", 0}, Case{"--speed 10 --keys 0:esc", 1}}) {
    SCOPED_TRACE(c.args);
    ::unlink(audio_file_.c_str());
    const ShowResult r = Play(c.args);
    EXPECT_EQ(r.code, c.code);
    EXPECT_EQ(r.err, "");
    EXPECT_GT(r.played.frames(), kAudioRate / 10);
    EXPECT_LE(r.played.LeadingQuiet(), kQuietBeforeStart);
    EXPECT_GE(r.played.TrailingQuiet(), kQuietAfterStop);
  }
}

TEST_F(MusicShowTest, ASignalStopsTheMusicBeforeTheProcessExits) {
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (::chdir(dir_.path().c_str()) != 0) ::_exit(127);
    const std::string binary = testing::ShowBinary();
    ::execl(binary.c_str(), binary.c_str(), "--speed", "1", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  // Once the music has been playing for a while, end the show by SIGTERM.
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (AudioBytes() < 4u * kAudioRate / 2 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(10ms);
  ::kill(pid, SIGTERM);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM);
  const Played all = ReadPlayed(audio_file_);
  EXPECT_GE(all.frames(), static_cast<std::size_t>(kAudioRate / 2));
  EXPECT_LE(all.LeadingQuiet(), kQuietBeforeStart);
  EXPECT_GE(all.TrailingQuiet(), kQuietAfterStop);
}

TEST_F(MusicShowTest, NoAudioDeviceOrABadModuleMeansOneLineAndASilentShow) {
  driver_ = "no-such-driver";
  ShowResult r = Play("--speed 50");
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.err.rfind("tarvel: music msx2.s3m: no audio device (", 0), 0u) << r.err;
  EXPECT_TRUE(r.err.ends_with("); playing without music\n")) << r.err;
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;

  // With a device but a bad module the device is never opened: nothing is played at all.
  driver_ = "disk";
  testing::WriteBytes(dir_ / "msx2.s3m", {'n', 'o', 't', ' ', 'm', 'u', 's', 'i', 'c'});
  r = Play("--speed 50");
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.err,
            "tarvel: music msx2.s3m: not a module libopenmpt can read; playing without music\n");
  EXPECT_EQ(r.played.frames(), 0u);
}

}  // namespace
}  // namespace tarvel
