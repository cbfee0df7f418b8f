// Program entry: choose the machine and the recorders from the command line, then run the show.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <thread>

#include "app/compose_run.h"
#include "app/flash_report_run.h"
#include "app/flash_report_text.h"
#include "app/native_programs.h"
#include "app/options.h"
#include "app/output_checks.h"
#include "app/play_show.h"
#include "display/flash_reducer.h"
#include "machines/headless/headless_machine.h"
#include "machines/posix/program_folder.h"
#include "machines/posix/signals.h"
#include "machines/posix/standard_descriptors.h"
#include "machines/window/window_machine.h"
#include "music/module_player.h"
#include "platform/runtime/printable.h"
#include "platform/runtime/run.h"
#include "platform/runtime/runtime.h"
#include "record/output_file.h"
#include "record/screenshot.h"
#include "record/settings_file.h"
#include "record/snapshot_writer.h"
#include "record/trace_writer.h"
#include "record/video_recorder.h"
#include "show/scene_table.h"

using namespace tarvel;

namespace {

// A bad command line, or an output that can't be made: nothing ran and nothing was created.
constexpr int kBadStart = 2;
// Some output could not be written completely.
constexpr int kOutputFailed = 3;

// One line of error, and where the rest is: the whole usage would bury the line.
int UsageError(const std::string& message) {
  std::fprintf(stderr, "tarvel: %s\nTry 'tarvel --help'.\n", message.c_str());
  return kBadStart;
}

int StartError(const std::string& message) {
  std::fprintf(stderr, "tarvel: %s\n", message.c_str());
  return kBadStart;
}

// Making the files can still fail (or wait: a FIFO opens when someone reads it, and a signal
// ends that wait with the signal's own code).
int CreateError(const std::string& message) {
  if (EndRequested() != 0) return EndRequested();
  return StartError(message);
}

// Writes the program's own text (--help, --version) to standard output: a write that fails is
// one line and code 3, as for any output.
int PrintText(const std::string& text, const char* what) {
  errno = 0;
  if (std::fputs(text.c_str(), stdout) < 0 || std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fprintf(stderr, "tarvel: %s on standard output failed: %s\n", what,
                 std::strerror(errno != 0 ? errno : EIO));
    return kOutputFailed;
  }
  return 0;
}

// Ends the program once the run has finished: every output is written and closed, the music and
// the window are gone. What is left of an ordinary return is the teardown of the sixty-odd
// libraries the program links, which changes nothing and costs milliseconds (more when their code
// has left the page cache). The sanitizer build returns, for the leak check at exit.
int ExitNow(int code) {
  std::fflush(nullptr);
#if !defined(__SANITIZE_ADDRESS__)
  std::_Exit(code);
#endif
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  // Before anything opens a file: a closed standard error would make the first output its
  // descriptor, and every message would be written into that file.
  if (!OpenClosedStandardDescriptors()) return StartError("cannot open /dev/null");
  // Then, so that a signal at any moment (a module loading, a FIFO opening) ends the
  // program with 128 + N through the run's ending, not by the default action.
  InstallSignalHandlers();
  const ParsedOptions parsed = ParseOptions(std::vector<std::string>(argv + 1, argv + argc));
  if (!parsed.error.empty()) return UsageError(parsed.error);
  const Options& o = parsed.options;
  if (o.help) return PrintText(UsageText(EndSignalNames()), "the help");
  if (o.version) return PrintText(std::string("tarvel ") + TARVEL_VERSION + "\n", "the version");
  if (o.chapters) return PrintText(ChapterTable(ShowChapters()), "the chapters");
  if (o.flash_report) {
    // A report, not a judgement: exit 0 whatever it finds. The show's text screen goes nowhere.
    std::FILE* text = std::tmpfile();
    if (text == nullptr) return StartError("cannot make a temporary file for the text screen");
    const FlashReport report = RunFlashReport(
        text, {kBurstTransitions, o.display, o.reduce_flashes, o.start_ms, o.end_ms});
    std::fclose(text);
    return ExitNow(PrintText(FlashReportText(report, ShowChapters()), "the report"));
  }

  // Every check comes before any file is made: each failure is one line, and nothing is left.
  if (const std::string bad = CheckOutputs(o); !bad.empty()) return StartError(bad);
  // A clip from --start to --end; at or past the show's end the recording ends with the show.
  const VideoClip clip{o.start_ms, o.end_ms < kShowLengthMs ? o.end_ms : 0};
  std::unique_ptr<VideoEncoder> encoder;
  if (!o.record.path.empty()) {
    std::string why;
    encoder = VideoEncoder::Create(
        VideoSettings{o.record.path, o.record.fps, o.record.scale, o.record.lossless,
                      ClipChapters(ShowChapters(), clip, kShowLengthMs, o.record.fps, o.display)},
        ProgramFolder(), why);
    if (!encoder) return StartError("cannot record to " + Printable(o.record.path) + ": " + why);
  }

  // The files. Until the run finishes they are temporaries, removed if the start goes no
  // further; the snapshot folder comes last, so that nothing fails after it was made.
  std::unique_ptr<TraceWriter> trace;
  if (!o.trace_path.empty()) {
    std::string why;
    trace = OpenTraceWriter(o.trace_path, why);
    if (!trace)
      return CreateError("cannot write the trace " + Printable(o.trace_path) + ": " + why);
  }
  std::unique_ptr<OutputFile> video_file;
  if (encoder) {
    std::string why;
    video_file = OutputFile::Create(o.record.path, why);
    if (!video_file)
      return CreateError("cannot record to " + Printable(o.record.path) + ": " + why);
  }
  std::unique_ptr<SnapshotWriter> snapshots;
  if (o.snapshot_dir || !o.snapshot_at.empty()) {
    const std::string dir = o.snapshot_dir.value_or("");
#ifdef _WIN32
    const int made = dir.empty() ? 0 : ::mkdir(dir.c_str());
#else
    const int made = dir.empty() ? 0 : ::mkdir(dir.c_str(), 0777);
#endif
    if (made != 0 && errno != EEXIST)
      return CreateError("cannot create the snapshot folder " + Printable(dir) + ": " +
                         std::strerror(errno));
    snapshots = std::make_unique<SnapshotWriter>(dir, o.snapshot_dir.has_value(), o.snapshot_at);
  }

  WindowOptions window{.scale = o.window.scale,
                       .fullscreen = o.window.fullscreen,
                       .speed = o.window.speed,
                       .statistics = o.window.statistics,
                       .fit = o.window.fit,
                       .display = o.display,
                       .reduce_flashes = o.reduce_flashes,
                       .screenshot = SaveScreenshot,  // PrintScreen, S
                       .controls = o.window.controls,
                       .chapters = ShowChapters(),
                       .show_length_ms = kShowLengthMs};
  // The volume, mute and window's place of the last window run, kept for the next.
  if (!o.headless) {
    const std::string settings_path = SettingsPath();
    window.settings = LoadSettings(settings_path);
    window.keep_settings = [settings_path, loaded = window.settings](const PlayerSettings& now) {
      if (!(now == loaded)) StoreSettings(settings_path, now);
    };
  }
  // Started from the desktop (no terminal on standard output, no output asked for), the show's
  // last words would go nowhere: the window shows them.
  if (::isatty(STDOUT_FILENO) != 1 && o.trace_path.empty() && !o.snapshot_dir &&
      o.snapshot_at.empty() && !o.window.statistics) {
    window.final_text_screen = [] {
      const Console& console = CurrentRun().console();
      return TextModeScreen{
          {console.rows().begin(), console.rows().end()}, console.column(), console.row()};
    };
  }
  // The window machine waits some 25 ms on the display as it is made, and the show's first step
  // loads its music: the decoder's one-time set-up goes on beside that wait. A headless run loads
  // the music at once, so there is nothing to overlap.
  std::jthread music_prepared;
  if (!o.headless) {
    try {
      music_prepared = std::jthread(PrepareModuleDecoding);
    } catch (const std::system_error&) {
      // No thread to spare (an address-space or process limit): the set-up comes with the load.
    }
  }
  auto machine = o.headless ? MakeHeadlessMachine() : MakeWindowMachine(window);
  Run run(std::move(machine), Console(stdout, ::isatty(STDOUT_FILENO) == 1));

  RunRecorders recorders;
  const TraceWriter* traced = trace.get();
  if (trace) recorders.observers.push_back(std::move(trace));
  const SnapshotWriter* snapshotted = snapshots.get();
  if (snapshots) recorders.observers.push_back(std::move(snapshots));
  const VideoRecorder* recorder = nullptr;
  if (encoder) {
    recorders.with_sound = [&](ResidentPlayer& player) {
      auto progress = ::isatty(STDERR_FILENO) == 1
                          ? std::make_unique<ProgressBar>(
                                stderr, clip.end_ms != 0 ? clip.end_ms : kShowLengthMs)
                          : nullptr;
      auto video = std::make_unique<VideoRecorder>(
          o.record.path, o.record.fps, o.display, std::move(encoder), std::move(video_file), player,
          std::move(progress), clip,
          o.reduce_flashes ? ShowFlashHolds() : std::span<const RefreshSpan>{});
      recorder = video.get();
      return video;
    };
  }
  ComposeRun(run, NativeProgramFiles(), std::move(recorders), o.keys);
  run.EndAt(o.end_ms);

  const int code = PlayShow(run, o.start_ms);
  run.Finish();
  // The text screen is an output too; one that a signal cut short (a terminal hung up) keeps the
  // signal's code.
  const int text_error = run.console().write_error();
  if (text_error != 0)
    std::fprintf(stderr, "tarvel: the text screen on standard output failed: %s\n",
                 std::strerror(text_error));
  if ((text_error != 0 && code < 128) || (traced != nullptr && traced->failed()) ||
      (snapshotted != nullptr && snapshotted->failed()) ||
      (recorder != nullptr && recorder->failed()))
    return ExitNow(kOutputFailed);
  return ExitNow(code);
}
