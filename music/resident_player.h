// The built-in resident music player that answers Exec for "cmodtsr.exe" when no such program
// runs here: a command line naming a module file starts that module in a loop in the background,
// an empty one stops it. Live, an audio device pulls the sound from the player on its own thread;
// without one (headless) the player renders in step with show time on request.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "music/module_player.h"
#include "music/rendered_ahead.h"
#include "platform/runtime/audio.h"
#include "platform/runtime/programs.h"

namespace tarvel {

inline constexpr std::string_view kResidentPlayerName = "cmodtsr.exe";

class ResidentPlayer final : public BuiltinProgram, public AudioSource, public ShowTimeSound {
 public:
  ResidentPlayer();
  ~ResidentPlayer() override;
  ResidentPlayer(const ResidentPlayer&) = delete;
  ResidentPlayer& operator=(const ResidentPlayer&) = delete;

  // The audio device to play on (it pulls through Pull); none (the default) means offline
  // rendering.
  void SetOutput(AudioOutput* output) { output_ = output; }
  // Folders (each ending with a slash) to look in, in order, for a module named without a folder
  // that is not in the current one.
  void SetFallbackFolders(std::vector<std::string> folders) {
    fallback_folders_ = std::move(folders);
  }

  // Exec's answer: the first argument of cmdline names the module to start at show time now_ms;
  // no argument stops. 0 when it did what was asked. A module that can't be played, or no audio
  // device, gives one line on standard error and silence.
  int Command(std::string_view cmdline, std::uint64_t now_ms) override;
  bool Start(const std::string& name, std::uint64_t now_ms);
  // A replay (a start from a later show time, a seek): the command is noted, and at the end of
  // the replay the module noted last is started as if at the show time it was asked for, heard
  // from the replay's end on: offline exactly where continuous play would be (the frames before
  // are rendered and discarded as the sound is asked for), on the device within a few
  // milliseconds of it (ModulePlayer::SeekNear). A stop noted last, or nothing, stops the music.
  void Replayed(std::string_view cmdline, std::uint64_t now_ms) override;
  void ReplayEnded(std::uint64_t now_ms) override;
  // Stops the music and unloads the module; returns at once.
  void Stop();
  bool playing() const override { return playing_; }
  // Show time at which the music playing now was started.
  std::uint64_t started_at_ms() const { return started_at_ms_; }

  // Offline (no output set): the sound of audio frames [from, to) of show time as interleaved
  // stereo floats at kAudioRate, appended to out: silence before the start and while stopped,
  // the module from its start on. Calls go forward in show time; a span that was already
  // rendered is not repeated, and one that was skipped is rendered and discarded, so the module
  // is always where continuous play has it.
  void RenderFrames(std::uint64_t from, std::uint64_t to, std::vector<float>& out) override;

  // Live: fills frames of interleaved stereo floats. Called by the audio device's thread only;
  // never waits and never allocates.
  void Pull(float* stereo, std::size_t frames) override;
  // Live: true once the device's thread has taken the last start or stop, waiting at most for
  // the given time. The endings use it so the stop is heard before the device closes.
  bool WaitUntilTaken(std::chrono::milliseconds limit) const;

  // Every ending: stops the music, lets the device play the stop, and closes the device.
  void Shutdown() override;

 private:
  // A start or a stop for the device's thread; a stop carries no module.
  struct Slot {
    Slot(std::unique_ptr<ModulePlayer> m, std::uint32_t s)
        : module(std::move(m)), sequence(s), ahead(module ? new RenderedAhead(*module) : nullptr) {}
    std::unique_ptr<ModulePlayer> module;
    std::uint32_t sequence = 0;
    std::unique_ptr<RenderedAhead> ahead;  // the module's sound as the device takes it
    Slot* next = nullptr;                  // in the list of retired slots
  };
  // Start, with the module heard from show time heard_ms on (at or after now_ms).
  bool StartAt(const std::string& name, std::uint64_t now_ms, std::uint64_t heard_ms);
  void Post(std::unique_ptr<ModulePlayer> module);
  void FreeRetired();
  // One line on standard error. At the end of a replay the line is not printed again when it is
  // the last one printed: each seek starts the same unplayable module again.
  void Report(const std::string& path, const std::string& why);
  // The file to load for name; the folders looked in without finding it are added to looked.
  std::string Locate(const std::string& name, std::string& looked) const;

  AudioOutput* output_ = nullptr;
  std::vector<std::string> fallback_folders_;
  std::string last_report_;
  bool replay_ending_ = false;
  bool output_open_ = false;
  bool playing_ = false;
  std::uint64_t started_at_ms_ = 0;
  // The last start noted during a replay: the module's name and the show time it was asked at.
  struct Noted {
    std::string name;
    std::uint64_t at_ms;
  };
  std::optional<Noted> noted_;

  // Offline state, owned by the show's thread.
  std::unique_ptr<ModulePlayer> offline_;
  std::uint64_t offline_frames_ = 0;  // frames of the module rendered or skipped so far

  // Live handoff, without locks: the show's thread exchanges the slot to take next into mailbox_;
  // the device's thread exchanges it out, plays it, and pushes the slot it was done with onto
  // retired_, which the show's thread frees. The device's thread never frees anything.
  std::atomic<Slot*> mailbox_{nullptr};
  std::atomic<Slot*> retired_{nullptr};
  std::atomic<std::uint32_t> taken_{0};
  std::uint32_t posted_ = 0;
  Slot* current_ = nullptr;  // owned by the device's thread
};

}  // namespace tarvel
