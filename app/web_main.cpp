// The page's program: the show on the browser machine, composed as the native program composes
// its run, with the trace when asked for. The page passes its address; a bad one ends the run
// with code 2 and one line, which the page shows.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/compose_run.h"
#include "app/options.h"
#include "app/play_show.h"
#include "machines/web/web_machine.h"
#include "platform/runtime/run.h"
#include "record/trace_writer.h"
#include "show/scene_table.h"

using namespace tarvel;

int main(int argc, char** argv) {
  const ParsedOptions parsed = ParseAddress(argc > 1 ? argv[1] : "");
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "tarvel: %s\n", parsed.error.c_str());
    ReportShowEnded(2);
    return 2;
  }
  const Options& o = parsed.options;

  std::vector<std::uint64_t> snapshot_at = o.snapshot_at;
  // A time listed twice is one snapshot.
  std::sort(snapshot_at.begin(), snapshot_at.end());
  snapshot_at.erase(std::unique(snapshot_at.begin(), snapshot_at.end()), snapshot_at.end());
  Run run(MakeWebMachine({.headless = o.headless,
                          .speed = o.window.speed,
                          .reduce_flashes = o.reduce_flashes,
                          .display = o.display,
                          .snapshot_at = snapshot_at,
                          .chapters = ShowChapters(),
                          .show_length_ms = kShowLengthMs}),
          Console(stdout, false));
  RunRecorders recorders;
  if (!o.trace_path.empty()) {
    std::string why;
    auto trace = OpenTraceWriter(o.trace_path, why);
    if (!trace) {
      std::fprintf(stderr, "tarvel: cannot write the trace: %s\n", why.c_str());
    } else {
      recorders.observers.push_back(std::move(trace));
    }
  }
  ResidentPlayer& player = ComposeRun(run, ProgramFiles{}, std::move(recorders), o.keys);
  run.EndAt(o.end_ms);

  const int code = PlayShow(run, o.start_ms);
  // The audio callback runs on this thread: give it the turns it needs to take the stop and
  // play its fade before the device closes.
  for (int i = 0; i < 30 && !player.WaitUntilTaken(std::chrono::milliseconds(0)); ++i)
    LetBrowserRun(10);
  run.Finish();
  std::fflush(stdout);
  std::fflush(stderr);
  ReportShowEnded(code);
  return code;
}
