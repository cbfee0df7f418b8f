// The trace reader the program-level tests stand on: it reads each field as written, and a trace
// the show would never write (cut short, a line out of shape) fails the test instead of quietly
// giving fewer lines to count.
#include "tests/support/trace_reader.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace tarvel::testing {
namespace {

const std::string kHead = "t_ms\tevent\targ\tscene\thash\n";

TEST(TraceReader, ReadsEveryFieldAndKeepsTheLineAsWritten) {
  const std::string text = std::string(kHead) +
                           "0\texec\tcmodtsr.exe msx2.s3m\tRunShow\t-\n"
                           "255725\tdelay\t300\tPlayDay0\t43d48e939d9b8375\n";
  const std::vector<TraceLine> lines = ParseTrace(text);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].t, 0u);
  EXPECT_EQ(lines[0].event, "exec");
  EXPECT_EQ(lines[0].arg, "cmodtsr.exe msx2.s3m");  // spaces stay inside the field
  EXPECT_EQ(lines[0].scene, "RunShow");
  EXPECT_EQ(lines[0].hash, "-");
  EXPECT_EQ(lines[1].t, 255725u);
  EXPECT_EQ(lines[1].arg, "300");
  EXPECT_EQ(lines[1].scene, "PlayDay0");
  EXPECT_EQ(lines[1].hash, "43d48e939d9b8375");
  EXPECT_EQ(lines[1].text, "255725\tdelay\t300\tPlayDay0\t43d48e939d9b8375");
  EXPECT_EQ(Milestones(lines), std::vector<std::string>{"exec cmodtsr.exe msx2.s3m"});
  EXPECT_EQ(ParseTrace(kHead).size(), 0u);  // a run that made no event
}

TEST(TraceReader, ATraceOutOfShapeFailsNamingWhere) {
  struct Case {
    const char* what;
    std::string text;
    std::size_t lines_kept;
    const char* failure;
  };
  const std::string good = "0\tinitgraph\t-\tRunShow\t-\n";
  const Case cases[] = {
      {"nothing written", "", 0, "the trace is empty"},
      {"no column names", good + good, 0, "first line is not its column names"},
      {"a field missing", kHead + good + "5\tdelay\t5\tPlayDay0\n", 1, "line 3 is malformed"},
      {"a field too many", kHead + good + "5\tdelay\t5\tPlayDay0\t-\t-\n", 1,
       "line 3 is malformed"},
      {"an empty field", kHead + "0\texec\t\tRunShow\t-\n", 0, "line 2 is malformed"},
      {"a time that is no number", kHead + "-5\tcheck\t-\tRunShow\t-\n", 0, "line 2 is malformed"},
      {"a time with more after it", kHead + "5ms\tcheck\t-\tRunShow\t-\n", 0, "line 2"},
      {"the last line cut short", kHead + good + "5\tdel", 1, "ends inside a line"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<TraceLine> lines;
    EXPECT_NONFATAL_FAILURE(lines = ParseTrace(c.text), c.failure);
    EXPECT_EQ(lines.size(), c.lines_kept);
  }
}

}  // namespace
}  // namespace tarvel::testing
