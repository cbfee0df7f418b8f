// Reading traces, and headless traced runs of the show.
#include "tests/support/trace_reader.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <iterator>

#include "tests/support/test_support.h"

namespace tarvel::testing {
namespace {

constexpr std::string_view kColumns = "t_ms\tevent\targ\tscene\thash";

// Splits at tabs; false unless the line has exactly the five fields.
bool ParseLine(std::string_view text, TraceLine& line) {
  // The fields are views into text until they are copied into line. When no tab is left, tab -
  // from is larger than what remains and substr stops at the end, so the last field is kept too.
  std::vector<std::string_view> fields;
  for (std::size_t from = 0;;) {
    const std::size_t tab = text.find('\t', from);
    fields.push_back(text.substr(from, tab - from));
    if (tab == std::string_view::npos) break;
    from = tab + 1;
  }
  if (fields.size() != 5) return false;
  const char* end = fields[0].data() + fields[0].size();
  // The number must fill the field: "5ms" stops at the m, and "-5" isn't read at all because the
  // type is unsigned. An empty field needs its own test, since there the parse ends where it
  // began, at end.
  if (fields[0].empty() || std::from_chars(fields[0].data(), end, line.t).ptr != end) return false;
  line.event = fields[1];
  line.arg = fields[2];
  line.scene = fields[3];
  line.hash = fields[4];
  line.text = text;
  return !line.event.empty() && !line.arg.empty() && !line.scene.empty() && !line.hash.empty();
}

}  // namespace

std::vector<TraceLine> ParseTrace(std::string_view text) {
  std::vector<TraceLine> lines;
  // This failure doesn't end the reading: the whole lines before the cut are still parsed and
  // returned.
  if (!text.empty() && text.back() != '\n') {
    ADD_FAILURE() << "the trace ends inside a line";
  }
  std::size_t number = 0;
  for (std::size_t from = 0; from < text.size();) {
    const std::size_t nl = text.find('\n', from);
    if (nl == std::string_view::npos) break;  // reported above
    const std::string_view line = text.substr(from, nl - from);
    from = nl + 1;
    ++number;
    if (number == 1) {
      if (line != kColumns) {
        ADD_FAILURE() << "the trace's first line is not its column names: " << line;
        return lines;
      }
      continue;
    }
    TraceLine parsed;
    if (!ParseLine(line, parsed)) {
      ADD_FAILURE() << "trace line " << number << " is malformed: " << line;
      return lines;
    }
    lines.push_back(std::move(parsed));
  }
  if (number == 0) ADD_FAILURE() << "the trace is empty";
  return lines;
}

std::vector<TraceLine> ReadTrace(const std::string& path) {
  return ParseTrace(Slurp(path));
}

std::vector<TraceLine> EventsNamed(const std::vector<TraceLine>& trace, std::string_view event) {
  std::vector<TraceLine> named;
  std::copy_if(trace.begin(), trace.end(), std::back_inserter(named),
               [&](const TraceLine& l) { return l.event == event; });
  return named;
}

std::vector<std::string> Milestones(const std::vector<TraceLine>& trace) {
  std::vector<std::string> m;
  for (const TraceLine& l : trace) {
    if (l.event == "exec" || l.event == "initgraph" || l.event == "closegraph" || l.event == "halt")
      m.push_back(l.event + " " + l.arg);
  }
  return m;
}

TracedRun PlayHeadless(const std::string& dir, const std::string& extra) {
  // The cd puts t.tsv and both output files in dir, and a failed cd keeps the show from starting.
  // extra stands outside quotes so that the shell splits it into arguments.
  const std::string cmd = "cd '" + dir + "' && '" + ShowBinary() + "' --headless --trace t.tsv " +
                          extra + " >out.txt 2>err.txt";
  const int status = std::system(cmd.c_str());
  TracedRun r;
  // std::system returns a wait status, not an exit code, so it has to be unpacked.
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = Slurp(dir + "/out.txt");
  r.err = Slurp(dir + "/err.txt");
  r.trace_text = Slurp(dir + "/t.tsv");
  // A run refused before the show starts writes no trace at all.
  if (!r.trace_text.empty()) r.trace = ParseTrace(r.trace_text);
  return r;
}

std::vector<std::string> WholeFrom(const std::vector<TraceLine>& whole, std::uint64_t t) {
  std::vector<std::string> out;
  for (const TraceLine& l : whole) {
    if (l.t >= t) {
      // A line at exactly t is kept as written.
      out.push_back(l.text);
    } else if (l.event == "delay" && l.t + std::stoull(l.arg) > t) {
      // Of the earlier lines, only a delay that ends after t survives, cut to its remainder. A
      // delay of 300 at 255725 seen from 255800 becomes a delay of 225 at 255800; one that ends
      // exactly at t is dropped. The arg of a delay must be a number, or stoull throws.
      out.push_back(std::to_string(t) + "\tdelay\t" + std::to_string(l.t + std::stoull(l.arg) - t) +
                    "\t" + l.scene + "\t" + l.hash);
    }
  }
  return out;
}

}  // namespace tarvel::testing
