// Program entry: choose the machine and the recorders from the command line, then run the show.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "app/compose_run.h"
#include "app/options.h"
#include "machines/headless/headless_machine.h"
#include "machines/posix/signals.h"
#include "machines/window/window_machine.h"
#include "platform/runtime/run.h"
#include "platform/runtime/runtime.h"
#include "record/snapshot_writer.h"
#include "record/trace_writer.h"
#include "record/video_recorder.h"
#include "show/show.h"

using namespace tarvel;

namespace {

// The show time of a whole run, for the recording's progress bar.
constexpr std::uint64_t kWholeShowMs = 255725;
// The exit code of a recording that failed while it was written.
constexpr int kRecordingFailed = 3;

int UsageError(const std::string& message) {
  std::fprintf(stderr, "tarvel: %s\n%s", message.c_str(), UsageText());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const ParsedOptions parsed = ParseOptions(std::vector<std::string>(argv + 1, argv + argc));
  if (!parsed.error.empty()) return UsageError(parsed.error);
  const Options& o = parsed.options;
  if (o.help) {
    std::fputs(UsageText(), stdout);
    return 0;
  }
  if (o.version) {
    std::printf("tarvel %s\n", TARVEL_VERSION);
    return 0;
  }

  // A recording's checks come before anything runs: each failure is one line and no file.
  std::unique_ptr<VideoEncoder> encoder;
  if (!o.record.path.empty()) {
    std::string why;
    encoder = VideoEncoder::Create(o.record, why);
    if (!encoder) {
      std::fprintf(stderr, "tarvel: cannot record to %s: %s\n", o.record.path.c_str(), why.c_str());
      return 2;
    }
  }

  InstallSignalHandlers();
  auto machine = o.headless ? MakeHeadlessMachine() : MakeWindowMachine(o.window);
  Run run(std::move(machine), Console(stdout, ::isatty(STDOUT_FILENO) == 1));
  ResidentPlayer& player = InstallPrograms(run);

  if (!o.trace_path.empty()) {
    auto trace = MakeTraceWriter(o.trace_path);
    if (!trace) return UsageError("cannot write the trace file " + o.trace_path);
    run.AddObserver(std::move(trace));
  }
  if (o.snapshot_dir || !o.snapshot_at.empty()) {
    const std::string dir = o.snapshot_dir.value_or("");
    if (!dir.empty() && ::mkdir(dir.c_str(), 0777) != 0 && errno != EEXIST)
      return UsageError("cannot create the snapshot directory " + dir + ": " +
                        std::strerror(errno));
    run.AddObserver(MakeSnapshotWriter(dir, o.snapshot_dir.has_value(), o.snapshot_at));
  }
  VideoRecorder* recorder = nullptr;
  if (encoder) {
    auto progress = ::isatty(STDERR_FILENO) == 1
                        ? std::make_unique<ProgressBar>(stderr, kWholeShowMs)
                        : nullptr;
    auto video = std::make_unique<VideoRecorder>(o.record.path, o.record.fps, o.display,
                                                 std::move(encoder), player, std::move(progress));
    recorder = video.get();
    run.AddObserver(std::move(video));
  }
  for (const ScheduledKey& k : o.keys) run.ScheduleKey(k.t_ms, k.key);

  int code = 0;
  try {
    RunShow();
  } catch (const HaltRequest& halt) {
    code = halt.code;
  }
  run.Finish();
  if (recorder != nullptr && recorder->failed()) return kRecordingFailed;
  return code;
}
