// The run: show time, the key queue, the text screen, the heap, the random seed, the machine, the
// programs Exec can run and the observers that record it (trace, snapshots). One Run is current at
// a time; the runtime services of runtime.h act on it. Only the run ends the show: machines and
// signal handlers ask for an end with RequestEnd, and the run halts at its next wait.
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/console.h"
#include "platform/runtime/machine.h"
#include "platform/runtime/programs.h"

namespace tarvel {

// Something that watches the run. Every call happens at the current show time.
class RunObserver {
 public:
  virtual ~RunObserver() = default;
  // exec, initgraph, closegraph, check, state, halt; arg "-" where none applies.
  virtual void OnEvent(std::uint64_t /*t_ms*/, std::string_view /*event*/, std::string_view /*arg*/,
                       std::string_view /*scene*/) {}
  // The framebuffer as it stands is the screen for [begin_ms, end_ms): one call per Delay,
  // before the wait.
  virtual void OnScreenSpan(std::uint64_t /*begin_ms*/, std::uint64_t /*end_ms*/,
                            std::string_view /*scene*/) {}
  // A scene has returned; order is its place in the show (1 = PlayTitles).
  virtual void OnSceneEnd(int /*order*/, std::string_view /*scene*/) {}
  // Graphics is about to close; the framebuffer still holds the last picture.
  virtual void OnCloseGraph() {}
  // A seek: the run starts again and is reported from target_ms on, which may come before show
  // times already reported (after the seek event).
  virtual void OnSeek(std::uint64_t /*target_ms*/) {}
  // The run is over (any ending); flush files.
  virtual void OnFinish() {}
};

class Run {
 public:
  Run(std::unique_ptr<Machine> machine, Console console);
  ~Run();
  Run(const Run&) = delete;
  Run& operator=(const Run&) = delete;

  Machine& machine() { return *machine_; }
  Console& console() { return console_; }
  std::uint64_t show_time() const { return show_time_; }

  // How Exec runs program files; without one, no program file is found.
  void SetProgramRunner(ProgramRunner runner) { runner_ = runner; }
  // Makes program answer Exec for name when no program file of that name runs; the run owns it
  // and shuts it down at every ending, before the machine.
  void AddBuiltinProgram(std::string name, std::unique_ptr<BuiltinProgram> program);

  void AddObserver(std::unique_ptr<RunObserver> observer);
  // Queue a key when show time reaches t_ms, as if typed during the wait that covers it.
  void ScheduleKey(std::uint64_t t_ms, KeyStroke key);

  // Plays the show on the virtual clock up to show time t_ms before any of it is reported (a run
  // from --start): until then the observers are told nothing, the machine is not called (no
  // Wait, no TakeKeys; the screen is opened and closed as the show asks) and Exec runs no
  // program file (the built-in programs note the commands and are put where they would be at
  // t_ms). Scheduled keys count at their times. The events at t_ms and after are reported as in
  // the whole run; a delay under way at t_ms is reported from t_ms, as the span [t_ms, its end).
  // The machine is told Jumped(t_ms) on arrival. 0: none. Before the show starts.
  void ReplayTo(std::uint64_t t_ms);
  bool replaying() const { return replaying_; }
  // Ends the run at show time t_ms, a clip (--end): the delay under way there is cut at t_ms (its
  // span reported to t_ms), nothing at or after t_ms is reported, and the run ends as with
  // HaltRequest{0} but without a halt event and without printing the text screen. 0: none.
  void EndAt(std::uint64_t t_ms) { end_ms_ = t_ms; }
  // True when the run ended at the EndAt time.
  bool clip_ended() const { return clip_ended_; }
  // Starts the run again for a seek and replays it to t_ms (ReplayTo; 0 too, which arrives at
  // once). A seek event (arg: the target) is reported first, at the show time the run was at.
  // Then show time 0, the heap, the random seed, the key queue, the scene and the text screen
  // are as at the start; the keys typed so far are dropped, the scheduled ones count again at
  // their times. The machine, the programs, the observers and EndAt stay; a target at or past
  // the EndAt time is taken as its last millisecond. The graphics services and the stage are the
  // caller's to reset (ResetShowWorld in show/run_show.h).
  void Restart(std::uint64_t t_ms);

  // Scene bookkeeping for the observers; "RunShow" when no scene runs.
  void BeginScene(std::string_view name);
  void EndScene(int order, std::string_view state);
  std::string_view scene() const { return scene_; }

  // Reports an event to every observer at the current show time.
  void Event(std::string_view event, std::string_view arg);

  // Writes to the text screen, a line break after it when newline; reported as a text event.
  void WriteText(std::string_view text, bool newline);

  // Ends the run: music stopped, machine shut down, observers finished, console flushed.
  // Idempotent.
  void Finish();

  // Used by the runtime services.
  int ExecProgram(std::string_view program, std::string_view cmdline);
  void DelayFor(std::uint16_t ms);
  bool KeyWaiting();
  std::uint8_t NextKeyCode();
  void* Allocate(std::size_t size);
  std::size_t heap_used() const { return heap_used_; }
  std::uint32_t& random_seed() { return random_seed_; }

 private:
  class Screen;
  void HaltIfEndRequested();
  // The replay reached its target (show time is there): the built-in programs and the machine
  // are told, and the run is reported from now on.
  void Arrive();
  [[noreturn]] void EndClip();
  // Keeps key for the first look at the keyboard at or after show time t_ms; typed: it came from
  // the machine (a restart drops it), not from ScheduleKey.
  void Hold(std::uint64_t t_ms, KeyStroke key, bool typed);
  void PumpKeys();
  void Enqueue(KeyStroke key);

  std::unique_ptr<Machine> machine_;
  // After machine_: they go first, while the machine (and its audio device) still exists.
  std::map<std::string, std::unique_ptr<BuiltinProgram>, std::less<>> builtins_;
  ProgramRunner runner_ = nullptr;
  std::unique_ptr<Screen> screen_;
  Console console_;
  std::vector<std::unique_ptr<RunObserver>> observers_;
  std::uint64_t show_time_ = 0;
  std::string scene_ = "RunShow";
  struct Scheduled {
    std::uint64_t t_ms;
    KeyStroke key;
    bool typed;
  };
  std::vector<Scheduled> scheduled_;  // sorted by time as added
  std::size_t next_scheduled_ = 0;
  std::vector<KeyStroke> queue_;
  bool pending_scan_ = false;
  std::uint8_t scan_ = 0;
  std::vector<std::unique_ptr<std::uint8_t[]>> heap_;
  std::size_t heap_used_ = 0;
  std::uint32_t random_seed_ = 0;
  bool finished_ = false;
  bool replaying_ = false;
  std::uint64_t replay_to_ = 0;
  std::uint64_t end_ms_ = 0;  // 0: none
  bool clip_ended_ = false;
};

// The current run. Creating a Run makes it current (and installs it as the graphics screen);
// destroying it clears that.
Run& CurrentRun();
bool HasCurrentRun();

// Asks the run to end the show with code (non-zero) at its next wait or look at the keyboard: how
// a machine reports a closed window, and a signal handler a signal. Safe in a signal handler; the
// first request stands until the run is destroyed.
void RequestEnd(int code);
// The code asked for, or 0.
int EndRequested();

// Keys the BIOS-like queue holds; further keys are dropped.
inline constexpr std::size_t kKeyQueueCapacity = 15;
// The show's heap: 4,063 paragraphs of 16 bytes.
inline constexpr std::size_t kHeapLimit = 65008;

}  // namespace tarvel
