// Reading the trace the show writes with --trace: a line of column names, then one tab-separated
// line per event of the run (t_ms, event, arg, scene, hash). And the run of the whole program
// headless with a trace, for the tests that look at the show from outside.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tarvel::testing {

struct TraceLine {
  std::uint64_t t = 0;
  std::string event, arg, scene, hash;
  std::string text;  // the line as written, without its newline
};

// The lines of a trace. Anything malformed (the column names, a line's field count or time, a
// last line cut short) is a test failure naming the line, and the reading stops there.
std::vector<TraceLine> ParseTrace(std::string_view text);
std::vector<TraceLine> ReadTrace(const std::string& path);

// The lines of one event, in order.
std::vector<TraceLine> EventsNamed(const std::vector<TraceLine>& trace, std::string_view event);

// "event arg" of every exec, initgraph, closegraph and halt: how the run started and ended.
std::vector<std::string> Milestones(const std::vector<TraceLine>& trace);

// The whole run's lines from show time t on, as a run from t (or a seek to t) reports them: a
// delay under way at t comes first as what is left of it (the same screen, from t to its end).
std::vector<std::string> WholeFrom(const std::vector<TraceLine>& whole, std::uint64_t t);

struct TracedRun {
  int code = -1;
  std::string out, err;
  std::string trace_text;
  std::vector<TraceLine> trace;
};

// Runs the show headless in `dir` with a trace and the extra arguments (split at spaces).
TracedRun PlayHeadless(const std::string& dir, const std::string& extra);

}  // namespace tarvel::testing
