// Signals sent to the whole program: every signal whose default action ends a process without a
// crash ends it with 128 + the signal number at any moment, also while it is blocked (opening a
// FIFO, waiting for a music program that hangs), with its outputs finished, no temporary left and
// nothing of it left running, the music program's children included; SIGPIPE never ends it; and
// the music program it starts inherits none of its files.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/machines/posix/spawned_show.h"
#include "tests/support/test_support.h"
#include "tests/support/trace_reader.h"

namespace tarvel::testing {
namespace {

// Every signal whose default action ends a process, but for the crashes.
constexpr int kEndSignals[] = {SIGINT,    SIGTERM, SIGHUP,  SIGQUIT, SIGUSR1, SIGUSR2,  SIGALRM,
                               SIGVTALRM, SIGPROF, SIGXCPU, SIGPOLL, SIGPWR,  SIGSTKFLT};
// Those of them that stay ignored when the run starts with them ignored.
constexpr int kIgnoredAtStartStaysIgnored[] = {SIGHUP,  SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM,
                                               SIGPROF, SIGXCPU, SIGPOLL, SIGPWR,  SIGSTKFLT};

void WriteScript(const std::string& path, const std::string& text) {
  std::ofstream(path) << text;
  ASSERT_EQ(::chmod(path.c_str(), 0755), 0) << path;
}

struct Moment {
  const char* name;
  // What the folder holds and what the show is given, and how to tell it is blocked there.
  std::function<void(const ScratchDir&)> prepare;
  std::vector<std::string> args;
  std::function<bool(const ScratchDir&, const SpawnedShow&)> blocked;
  // Whether the run writes a trace to t.tsv, which must then end with the halt.
  bool traced;
  // A recording the run makes over an earlier file of that name and ends before its first
  // frame: no recording is made, the earlier file stays, and one line says so.
  std::string recording = {};
};

constexpr const char* kEarlierRecording = "an earlier recording\n";

// Starts the run, waits until it is blocked at the moment, sends sig: the run must end within
// within_ms with 128 + sig, leave nothing running and no temporary, and finish its trace with the
// halt.
void ExpectTheSignalEndsTheRun(const Moment& m, int sig, int within_ms) {
  SCOPED_TRACE(std::string(m.name) + ", signal " + std::to_string(sig));
  ScratchDir dir;
  m.prepare(dir);
  if (!m.recording.empty()) std::ofstream(dir / m.recording) << kEarlierRecording;
  SpawnedShow show(dir.path(), m.args);
  ASSERT_TRUE(WaitUntil([&] { return m.blocked(dir, show); }, 5000)) << "never got there";
  ASSERT_FALSE(show.Wait(0)) << "it ended by itself";
  ::kill(show.pid(), sig);
  const std::optional<int> status = show.Wait(within_ms);
  ASSERT_TRUE(status) << "still running " << within_ms << " ms after the signal";
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 128 + sig)
      << DescribeStatus(*status) << "\n"
      << show.err();
  EXPECT_FALSE(show.LeftRunning()) << "a process of the run is still there";
  EXPECT_EQ(Temporaries(dir.path()), std::vector<std::string>{});
  if (m.traced) {
    const std::vector<TraceLine> trace = ReadTrace(dir / "t.tsv");
    ASSERT_FALSE(trace.empty());
    EXPECT_EQ(trace.back().event + " " + trace.back().arg, "halt " + std::to_string(128 + sig));
  }
  if (!m.recording.empty()) {
    const std::string kept = Slurp(dir / m.recording);
    EXPECT_TRUE(kept == kEarlierRecording) << "replaced by " << kept.size() << " bytes";
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
      EXPECT_NE(e.path().filename().string()[0], '.') << "left: " << e.path();
    EXPECT_EQ(show.err(), "tarvel: recording " + m.recording +
                              " not made: the run ended before its first frame\n");
  }
}

TEST(Signals, EachEndSignalEndsABlockedRunWith128PlusItsNumber) {
  const auto hanging_music = [](const ScratchDir& dir) {
    WriteScript(dir / "cmodtsr.exe", "#!/bin/sh\n: > started\nexec sleep 1000\n");
  };
  const auto music_started = [](const ScratchDir& dir, const SpawnedShow&) {
    struct stat st {};
    return ::stat((dir / "started").c_str(), &st) == 0;
  };
  // The music starts before the screen opens: a recording ended there has no frame.
  const Moment moments[] = {
      {"opening a FIFO given as the trace, with no reader",
       [](const ScratchDir& dir) { ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0644), 0); },
       {"--headless", "--trace", "fifo"},
       [](const ScratchDir&, const SpawnedShow& show) { return show.BlockedOpeningAFifo(); },
       false},
      {"waiting for a cmodtsr.exe that hangs",
       hanging_music,
       {"--headless", "--trace", "t.tsv"},
       music_started,
       true},
      {"waiting for a cmodtsr.exe that hangs, recording an MKV",
       hanging_music,
       {"--record", "r.mkv", "--trace", "t.tsv"},
       music_started,
       true,
       "r.mkv"},
      {"waiting for a cmodtsr.exe that hangs, recording a WebM",
       hanging_music,
       {"--record", "r.webm", "--trace", "t.tsv"},
       music_started,
       true,
       "r.webm"},
      {"waiting for a cmodtsr.exe that hangs, recording an MP4",
       hanging_music,
       {"--record", "r.mp4", "--trace", "t.tsv"},
       music_started,
       true,
       "r.mp4"},
  };
  for (const Moment& m : moments) {
    for (int sig : kEndSignals) ExpectTheSignalEndsTheRun(m, sig, 3000);
  }
}

// During the show, blocked on an output: the snapshot is lost to the signal, and the run ends
// as signalled, with its trace finished; the lost snapshot does not turn the signal's ending into
// a failed output's.
TEST(Signals, AnEndSignalWhileASnapshotWaitsOnAFifoEndsTheRunWith128PlusItsNumber) {
  const Moment snapshot = {
      "opening a FIFO given as a snapshot, during the show",
      [](const ScratchDir& dir) {
        ASSERT_EQ(::mkdir((dir / "s").c_str(), 0755), 0);
        ASSERT_EQ(::mkfifo((dir / "s/at-0.png").c_str(), 0644), 0);
      },
      {"--headless", "--trace", "t.tsv", "--snapshot-dir", "s", "--snapshot-at", "0"},
      [](const ScratchDir&, const SpawnedShow& show) { return show.BlockedOpeningAFifo(); },
      true};
  for (int sig : kEndSignals) ExpectTheSignalEndsTheRun(snapshot, sig, 3000);
}

// A music program that ignores the signal passed on to it gets a while, then is killed: the run
// still ends, later but within a bounded time.
TEST(Signals, AMusicProgramThatIgnoresTheSignalIsKilledAfterAWhile) {
  const Moment deaf = {
      "waiting for a cmodtsr.exe that hangs and ignores the end signals",
      [](const ScratchDir& dir) {
        WriteScript(dir / "cmodtsr.exe",
                    "#!/bin/sh\ntrap '' INT TERM HUP QUIT\n: > started\nexec sleep 1000\n");
      },
      {"--headless", "--trace", "t.tsv"},
      [](const ScratchDir& dir, const SpawnedShow&) {
        struct stat st {};
        return ::stat((dir / "started").c_str(), &st) == 0;
      },
      true};
  ExpectTheSignalEndsTheRun(deaf, SIGTERM, 6000);
}

// Started with SIGHUP ignored (nohup), or another of those signals, the run lives through it, its
// music program too; the other signals still end it.
TEST(Signals, AnEndSignalIgnoredAtTheStartStaysIgnored) {
  for (int sig : kIgnoredAtStartStaysIgnored) {
    SCOPED_TRACE("signal " + std::to_string(sig));
    ScratchDir dir;
    WriteScript(dir / "cmodtsr.exe", "#!/bin/sh\n: > started\nexec sleep 1000\n");
    SpawnOptions ignoring;
    ignoring.ignored = {sig};
    SpawnedShow show(dir.path(), {"--headless", "--trace", "t.tsv"}, ignoring);
    ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(dir / "started"); }, 5000));
    ::kill(show.pid(), sig);
    EXPECT_FALSE(show.Wait(300)) << DescribeStatus(*show.Wait(0));
    ::kill(show.pid(), SIGTERM);
    const std::optional<int> status = show.Wait(3000);
    ASSERT_TRUE(status) << "still running 3 s after SIGTERM";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 128 + SIGTERM)
        << DescribeStatus(*status);
    EXPECT_FALSE(show.LeftRunning());
  }
}

// True while pid is a process that has not ended (a zombie waiting for its reaper has).
bool Alive(pid_t pid) {
  const std::string stat = Slurp("/proc/" + std::to_string(pid) + "/stat");
  const std::size_t paren = stat.rfind(')');
  return paren != std::string::npos && paren + 2 < stat.size() && stat[paren + 2] != 'Z';
}

// A music program that started a program of its own and waits for it: the end signal goes to
// the music program's whole process group, which is its own (not the run's, nor the terminal's),
// so the one it started ends with it.
TEST(Signals, TheEndSignalReachesWhatTheMusicProgramStarted) {
  ScratchDir dir;
  WriteScript(dir / "cmodtsr.exe",
              "#!/bin/sh\nsleep 1000 &\necho $$ > group\necho $! > child.tmp\n"
              "mv child.tmp child\nwait\n");
  SpawnedShow show(dir.path(), {"--headless", "--trace", "t.tsv"});
  ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(dir / "child"); }, 5000));
  const pid_t child = std::stoi(Slurp(dir / "child"));
  const pid_t program = std::stoi(Slurp(dir / "group"));
  EXPECT_EQ(::getpgid(child), program) << "not in a process group of the music program's own";
  ::kill(show.pid(), SIGTERM);
  const std::optional<int> status = show.Wait(3000);
  ASSERT_TRUE(status) << "still running 3 s after SIGTERM";
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 128 + SIGTERM)
      << DescribeStatus(*status);
  EXPECT_TRUE(WaitUntil([&] { return !Alive(child); }, 500)) << "what it started lives on";
  ::kill(child, SIGKILL);
}

// A closed pipe for standard output or error: writes to it fail, and the run goes on; the text
// screen that never reached standard output is a failed output (code 3).
TEST(Signals, AClosedPipeOnStandardOutputOrErrorDoesNotEndTheRun) {
  const struct {
    const char* name;
    bool out_closed, err_closed;
  } cases[] = {{"error", false, true}, {"output", true, false}, {"both", true, true}};
  for (const auto& c : cases)
    [&] {
      SCOPED_TRACE(c.name);
      ScratchDir dir;  // no module: the show says so on standard error at its start
      int fds[2];
      ASSERT_EQ(::pipe(fds), 0);
      ::close(fds[0]);
      SpawnOptions closed_pipe;
      closed_pipe.out_fd = c.out_closed ? fds[1] : -1;
      closed_pipe.err_fd = c.err_closed ? fds[1] : -1;
      SpawnedShow show(dir.path(), {"--headless", "--trace", "t.tsv"}, closed_pipe);
      ::close(fds[1]);
      const std::optional<int> status = show.Wait(10000);
      ASSERT_TRUE(status);
      // The show plays to its end; the text screen it could not write is a failed output.
      const int code = c.out_closed ? 3 : 0;
      EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == code) << DescribeStatus(*status);
      const std::vector<TraceLine> trace = ReadTrace(dir / "t.tsv");
      ASSERT_FALSE(trace.empty());
      EXPECT_EQ(trace.back().event + " " + trace.back().arg, "halt 0");
      if (!c.out_closed) {
        EXPECT_EQ(show.out(), "Bye, bye !\n");
      }
    }();
}

// The music program sees standard input, output and error and no other file of the run, such as
// the trace it is writing.
TEST(Signals, TheMusicProgramInheritsNoFileOfTheRun) {
  ScratchDir dir;
  WriteScript(dir / "cmodtsr.exe", "#!/bin/sh\nexec ls -l /proc/self/fd > \"fds$#.txt\"\n");
  SpawnedShow show(dir.path(), {"--headless", "--trace", "t.tsv"});
  const std::optional<int> status = show.Wait(10000);
  ASSERT_TRUE(status);
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << DescribeStatus(*status);
  // fds1.txt from the start (" msx2.s3m"), fds0.txt from the stop (the empty command line).
  for (const char* name : {"fds1.txt", "fds0.txt"}) {
    SCOPED_TRACE(name);
    const std::string listing = Slurp(dir / name);
    ASSERT_NE(listing.find(" 0 -> "), std::string::npos) << listing;
    std::istringstream lines(listing);
    std::vector<std::string> extra;
    for (std::string line; std::getline(lines, line);) {
      const std::size_t arrow = line.find(" -> ");
      if (arrow == std::string::npos) continue;
      const std::size_t space = line.rfind(' ', arrow - 1);
      const int fd = std::stoi(line.substr(space + 1, arrow - space - 1));
      const std::string target = line.substr(arrow + 4);
      // The listing's own descriptor for /proc/self/fd is the only one past standard error.
      if (fd > 2 && !target.starts_with("/proc/")) extra.push_back(line);
    }
    EXPECT_EQ(extra, std::vector<std::string>{}) << listing;
  }
}

}  // namespace
}  // namespace tarvel::testing
