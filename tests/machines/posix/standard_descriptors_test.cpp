// Started with standard input, output or error closed, the run gives none of them to an output:
// the trace and the recording hold nothing but their own bytes (no message, no "Bye, bye !"),
// and a recording that replaces an earlier one is a whole new file.
#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/machines/posix/spawned_show.h"
#include "tests/support/test_support.h"

namespace tarvel::testing {
namespace {

// Every line is the header or an event of five tab-separated fields.
void ExpectOnlyTraceLines(const std::string& trace) {
  ASSERT_TRUE(trace.starts_with("t_ms\tevent\targ\tscene\thash\n")) << trace.substr(0, 200);
  std::istringstream lines(trace);
  int n = 0;
  for (std::string line; std::getline(lines, line); ++n) {
    if (std::count(line.begin(), line.end(), '\t') != 4) {
      ADD_FAILURE() << "line " << n + 1 << " is no trace line: " << line;
      return;
    }
  }
  EXPECT_TRUE(trace.ends_with("\thalt\t0\tRunShow\t-\n")) << trace.substr(trace.size() - 200);
}

TEST(StandardDescriptors, ClosedOnesGoToNoOutput) {
  const struct {
    const char* name;
    std::vector<int> closed;
  } cases[] = {{"error", {2}}, {"output", {1}}, {"all three", {0, 1, 2}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;  // no module: the show says so on standard error at its start
    SpawnOptions options;
    options.closed = c.closed;
    SpawnedShow show(dir.path(), {"--headless", "--trace", "t.tsv"}, options);
    const std::optional<int> status = show.Wait(10000);
    ASSERT_TRUE(status);
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << DescribeStatus(*status);
    ExpectOnlyTraceLines(Slurp(dir / "t.tsv"));
  }
}

TEST(StandardDescriptors, AClosedStandardErrorLeavesTheRecordingWhole) {
  ScratchDir dir;
  std::ofstream(dir / "r.mkv") << "an earlier recording\n";
  SpawnOptions options;
  options.closed = {2};
  SpawnedShow show(dir.path(), {"--record", "r.mkv", "--keys", "6000:esc"}, options);
  const std::optional<int> status = show.Wait(60000);
  ASSERT_TRUE(status);
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1) << DescribeStatus(*status);
  const std::string video = Slurp(dir / "r.mkv");
  EXPECT_TRUE(video.starts_with("\x1a\x45\xdf\xa3")) << "no EBML header: " << video.substr(0, 100);
  EXPECT_EQ(video.find("tarvel:"), std::string::npos) << "a message in the recording";
}

}  // namespace
}  // namespace tarvel::testing
