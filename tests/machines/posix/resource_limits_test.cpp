// The run under resource limits (ulimit): a file-size limit fails the output that reaches it as a
// full disk does (code 3, one line, nothing of it left, an earlier file kept), never the whole
// run by SIGXFSZ; no thread to be had (an address-space limit) ends the run soundly, never by
// std::terminate.
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "tests/machines/posix/spawned_show.h"
#include "tests/support/test_support.h"

namespace tarvel::testing {
namespace {

struct LimitedRun {
  const char* name;
  std::vector<std::string> args;
  std::vector<Limit> limits;
  // The output that fails, given beforehand as a file of the run's folder; empty for none.
  const char* output;
  int code;
  // What the one line on standard error says after the output's name; empty: not looked at.
  const char* reason;
};

void ExpectTheRunEndsSoundly(const LimitedRun& r) {
  SCOPED_TRACE(r.name);
  ScratchDir dir;
  std::filesystem::copy_file(DefaultTune(), dir / "msx2.s3m");
  const std::string earlier = "an earlier file\n";
  if (*r.output != '\0') std::ofstream(dir / r.output) << earlier;
  SpawnOptions options;
  options.limits = r.limits;
  SpawnedShow show(dir.path(), r.args, options);
  const std::optional<int> status = show.Wait(60000);
  ASSERT_TRUE(status);
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == r.code)
      << DescribeStatus(*status) << "\n"
      << show.err();
  if (*r.reason != '\0') {
    const std::string err = show.err();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find(std::string(r.output) + " failed: " + r.reason), std::string::npos) << err;
  }
  if (*r.output != '\0') {
    EXPECT_EQ(Slurp(dir / r.output), earlier);
  }
  EXPECT_EQ(Temporaries(dir.path()), std::vector<std::string>{});
}

TEST(ResourceLimits, AFileSizeLimitFailsTheOutputThatReachesIt) {
  const LimitedRun runs[] = {
      {"the trace, 2.4 MB",
       {"--headless", "--trace", "t.tsv"},
       {{RLIMIT_FSIZE, 1 << 20}},
       "t.tsv",
       3,
       "File too large"},
      {"a snapshot, 7.5 kB",
       {"--headless", "--snapshot-at", "20000"},
       {{RLIMIT_FSIZE, 4096}},
       "at-20000.png",
       3,
       "File too large"},
      {"a recording",
       {"--record", "r.mkv", "--keys", "6000:esc"},
       {{RLIMIT_FSIZE, 64 << 10}},
       "r.mkv",
       3,
       "writing failed: File too large"},
  };
  for (const LimitedRun& r : runs) ExpectTheRunEndsSoundly(r);
}

// Thread stacks of the stack limit's size, larger than the whole address space: no thread can
// start, while the program itself fits.
TEST(ResourceLimits, NoThreadToBeHadEndsTheRunSoundly) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer reserves more address space than the limit";
#endif
  const std::vector<Limit> no_thread = {{RLIMIT_STACK, 2ULL << 30}, {RLIMIT_AS, 1ULL << 30}};
  // The window's run, without a display: it ends as without a display, after the music's set-up
  // went without its thread.
  const char* display = std::getenv("DISPLAY");
  const std::optional<std::string> saved =
      display != nullptr ? std::optional<std::string>(display) : std::nullopt;
  ::unsetenv("DISPLAY");
  ::unsetenv("WAYLAND_DISPLAY");
  ExpectTheRunEndsSoundly({"the window", {}, no_thread, "", 1, ""});
  if (saved) ::setenv("DISPLAY", saved->c_str(), 1);
  // The recording: its encoder's threads can't start.
  ExpectTheRunEndsSoundly({"a recording",
                           {"--record", "r.webm", "--keys", "6000:esc"},
                           no_thread,
                           "r.webm",
                           3,
                           "cannot start a thread"});
}

}  // namespace
}  // namespace tarvel::testing
