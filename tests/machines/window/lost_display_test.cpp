// The X server going away mid-show (killed, or the session ending): the run ends as for a closed
// window, with its outputs in place, one line of ours and code 1, instead of Xlib ending the
// process with its own two lines and the outputs left as temporaries.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/machines/posix/spawned_show.h"
#include "tests/machines/window/virtual_display.h"
#include "tests/support/test_support.h"

namespace tarvel {
namespace {

// The names in dir (and in its folders) that hold ".part", the outputs' temporaries.
std::vector<std::string> Temporaries(const std::string& dir) {
  std::vector<std::string> found;
  std::error_code error;  // a file renamed as it is listed
  for (auto it = std::filesystem::recursive_directory_iterator(dir, error);
       it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (name.find(".part") != std::string::npos) found.push_back(name);
  }
  return found;
}

// Sets an environment variable for the length of a scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* was = std::getenv(name)) was_ = was;
    setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (was_) {
      setenv(name_, was_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> was_;
};

TEST(WindowShow, ALostDisplayEndsTheShowAsAClosedWindowDoes) {
  VirtualDisplay x;
  if (x.display().empty()) GTEST_SKIP() << "no Xvfb to open a window on";
  const testing::ScratchDir scratch;
  const std::string& dir = scratch.path();
  std::filesystem::copy_file(testing::DefaultTune(), dir + "/msx2.s3m");
  const ScopedEnv display("DISPLAY", x.display());
  const ScopedEnv video("SDL_VIDEODRIVER", "x11");
  const ScopedEnv audio("SDL_AUDIODRIVER", "dummy");
  // The sanitizer build's leak check lists the suppressions it used on standard error at exit.
  const char* lsan = std::getenv("LSAN_OPTIONS");
  const ScopedEnv quiet_lsan("LSAN_OPTIONS",
                             std::string(lsan != nullptr ? lsan : "") + ":print_suppressions=0");
  testing::SpawnedShow show(dir, {"--speed", "100", "--trace", "t.tsv", "--snapshot-dir", "s"});
  // Well into the show: the first day's scene is in the trace being written.
  const bool playing = testing::WaitUntil(
      [&] {
        for (const std::string& name : Temporaries(dir)) {
          if (testing::Slurp(dir + "/" + name).find("PlayDay1") != std::string::npos) return true;
        }
        return false;
      },
      20000);
  ASSERT_TRUE(playing) << show.err();
  x.Stop();
  const std::optional<int> status = show.Wait(20000);
  ASSERT_TRUE(status) << "still running after the display went away";
  EXPECT_EQ(testing::DescribeStatus(*status), "exit 1") << show.err();
  EXPECT_EQ(show.err(),
            "tarvel: lost the connection to the display " + x.display() + "; the show ends\n");
  const std::string trace = testing::Slurp(dir + "/t.tsv");
  EXPECT_NE(trace.find("\thalt\t1\t"), std::string::npos)
      << trace.substr(trace.size() - std::min<std::size_t>(trace.size(), 200));
  // The snapshots of the scenes that ended before.
  EXPECT_TRUE(std::filesystem::exists(dir + "/s/02-PlayDay0.png"));
  EXPECT_EQ(Temporaries(dir), std::vector<std::string>{});
  EXPECT_FALSE(show.LeftRunning());
}

}  // namespace
}  // namespace tarvel
