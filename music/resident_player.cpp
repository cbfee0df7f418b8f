// The built-in resident music player: Exec's answer for the player's name, the lock-free handoff
// of modules to the audio device's thread, and offline rendering in step with show time.
#include "music/resident_player.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <thread>
#include <utility>

#include "platform/runtime/printable.h"

namespace tarvel {
namespace {

// A stop fades the music out over this many frames instead of cutting it with a click.
constexpr std::size_t kFadeFrames = kAudioRate / 200;

}  // namespace

ResidentPlayer::ResidentPlayer() = default;

ResidentPlayer::~ResidentPlayer() {
  Shutdown();
  delete current_;
  current_ = nullptr;
}

void ResidentPlayer::Report(const std::string& path, const std::string& why) {
  std::string line = "tarvel: music " + Printable(path) + ": " + why + "; playing without music\n";
  if (replay_ending_ && line == last_report_) return;
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
  last_report_ = std::move(line);
}

int ResidentPlayer::Command(std::string_view cmdline, std::uint64_t now_ms) {
  const std::vector<std::string> args = SplitCommandLine(cmdline);
  if (args.empty()) {
    Stop();
    return 0;
  }
  return Start(args.front(), now_ms) ? 0 : 1;
}

std::string ResidentPlayer::Locate(const std::string& name, std::string& looked) const {
  // The show names its module relative to the current folder, and that comes first. A plain
  // name that is not there may be the installed default tune (a copy started from a menu runs
  // in the home folder).
  if (name.find('/') != std::string::npos || ::access(name.c_str(), F_OK) == 0) return name;
  for (const std::string& folder : fallback_folders_) {
    const std::string candidate = folder + name;
    if (::access(candidate.c_str(), F_OK) == 0) return candidate;
    looked += looked.empty() ? "; looked also in " : ", ";
    looked += Printable(folder);
  }
  return name;
}

void ResidentPlayer::Replayed(std::string_view cmdline, std::uint64_t now_ms) {
  const std::vector<std::string> args = SplitCommandLine(cmdline);
  if (args.empty()) {
    noted_.reset();
  } else {
    noted_ = Noted{args.front(), now_ms};
  }
}

void ResidentPlayer::ReplayEnded(std::uint64_t now_ms) {
  const std::optional<Noted> noted = std::exchange(noted_, std::nullopt);
  if (noted) {
    replay_ending_ = true;
    StartAt(noted->name, noted->at_ms, now_ms);
    replay_ending_ = false;
  } else {
    Stop();
  }
}

bool ResidentPlayer::Start(const std::string& name, std::uint64_t now_ms) {
  return StartAt(name, now_ms, now_ms);
}

bool ResidentPlayer::StartAt(const std::string& name, std::uint64_t now_ms,
                             std::uint64_t heard_ms) {
  // A new start replaces whatever plays, also when the new module turns out to be unplayable.
  Stop();
  std::string why;
  std::string looked;
  const std::string path = Locate(name, looked);
  std::unique_ptr<ModulePlayer> module = ModulePlayer::LoadFile(path, why);
  if (!module) {
    Report(path, why + looked);
    return false;
  }
  if (output_ != nullptr) {
    if (!output_open_ && !output_->Open(*this, why)) {
      Report(path, "no audio device (" + why + ")");
      return false;
    }
    output_open_ = true;
    if (heard_ms > now_ms) module->SeekNear(AudioFrameOf(heard_ms) - AudioFrameOf(now_ms));
    Post(std::move(module));
  } else {
    offline_ = std::move(module);
    offline_frames_ = 0;
  }
  playing_ = true;
  started_at_ms_ = now_ms;
  return true;
}

void ResidentPlayer::Stop() {
  if (!playing_) return;
  playing_ = false;
  offline_.reset();
  if (output_open_) Post(nullptr);
}

void ResidentPlayer::Shutdown() {
  Stop();
  if (output_open_) {
    WaitUntilTaken(std::chrono::milliseconds(250));
    output_->Close();
    output_open_ = false;
  }
  // The device's thread is gone: what it held is ours now.
  delete mailbox_.exchange(nullptr);
  delete current_;
  current_ = nullptr;
  FreeRetired();
}

void ResidentPlayer::Post(std::unique_ptr<ModulePlayer> module) {
  FreeRetired();
  auto* slot = new Slot(std::move(module), ++posted_);
  // A slot the device's thread never took comes back here and was never seen by it.
  delete mailbox_.exchange(slot, std::memory_order_acq_rel);
}

void ResidentPlayer::FreeRetired() {
  Slot* s = retired_.exchange(nullptr, std::memory_order_acquire);
  while (s != nullptr) {
    Slot* next = s->next;
    delete s;
    s = next;
  }
}

bool ResidentPlayer::WaitUntilTaken(std::chrono::milliseconds limit) const {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (taken_.load(std::memory_order_acquire) != posted_) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

void ResidentPlayer::Pull(float* stereo, std::size_t frames) {
  std::size_t done = 0;
  if (Slot* next = mailbox_.exchange(nullptr, std::memory_order_acq_rel)) {
    Slot* old = current_;
    current_ = next;
    if (old != nullptr) {
      if (!next->module && old->module) {
        // Stopped: the last few milliseconds fade out.
        done = std::min(frames, kFadeFrames);
        old->ahead->Take(stereo, done);
        for (std::size_t i = 0; i < done; ++i) {
          const float gain = 1.0f - static_cast<float>(i + 1) / static_cast<float>(kFadeFrames);
          stereo[2 * i] *= gain;
          stereo[2 * i + 1] *= gain;
        }
      }
      old->next = retired_.load(std::memory_order_relaxed);
      while (!retired_.compare_exchange_weak(old->next, old, std::memory_order_release,
                                             std::memory_order_relaxed)) {
      }
    }
    taken_.store(next->sequence, std::memory_order_release);
  }
  if (current_ != nullptr && current_->module) {
    current_->ahead->Take(stereo + 2 * done, frames - done);
  } else {
    std::fill(stereo + 2 * done, stereo + 2 * frames, 0.0f);
  }
}

void ResidentPlayer::RenderFrames(std::uint64_t first, std::uint64_t end, std::vector<float>& out) {
  if (end <= first) return;
  const std::size_t base = out.size();
  out.resize(base + 2 * static_cast<std::size_t>(end - first), 0.0f);
  if (!offline_) return;
  // The module's frame 0 is the show frame of its start.
  const std::uint64_t start = AudioFrameOf(started_at_ms_);
  const std::uint64_t from = std::max({first, start, start + offline_frames_});
  if (from >= end) return;
  offline_->Skip(static_cast<std::size_t>(from - start - offline_frames_));
  offline_->Render(out.data() + base + 2 * static_cast<std::size_t>(from - first),
                   static_cast<std::size_t>(end - from));
  offline_frames_ = end - start;
}

}  // namespace tarvel
