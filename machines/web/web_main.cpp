// The page's program: the show on the browser machine, the resident player on its WebAudio
// device, and the trace when asked for. The page passes the options it read from its address.
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "machines/web/web_machine.h"
#include "machines/web/web_options.h"
#include "music/resident_player.h"
#include "platform/runtime/run.h"
#include "platform/runtime/runtime.h"
#include "record/trace_writer.h"
#include "show/show.h"

using namespace tarvel;

int main(int argc, char** argv) {
  const ParsedWebOptions parsed = ParseWebOptions(std::vector<std::string>(argv + 1, argv + argc));
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "tarvel: %s\n", parsed.error.c_str());
    ReportShowEnded(2);
    return 2;
  }
  const WebOptions& o = parsed.options;

  Run run(MakeWebMachine({o.headless, o.speed, o.snapshot_at}), Console(stdout, false));
  auto resident = std::make_unique<ResidentPlayer>();
  ResidentPlayer& player = *resident;
  player.SetOutput(run.machine().audio_output());
  run.AddBuiltinProgram(std::string(kResidentPlayerName), std::move(resident));
  if (!o.trace_path.empty()) {
    std::string why;
    auto trace = OpenTraceWriter(o.trace_path, why);
    if (!trace) {
      std::fprintf(stderr, "tarvel: cannot write the trace: %s\n", why.c_str());
    } else {
      run.AddObserver(std::move(trace));
    }
  }
  for (const TypedKey& k : o.keys) run.ScheduleKey(k.t_ms, k.key);

  int code = 0;
  try {
    RunShow();
  } catch (const HaltRequest& halt) {
    code = halt.code;
  }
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
