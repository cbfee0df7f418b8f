// Module decoding with libopenmpt: reading and checking a module file (S3M and every other format
// libopenmpt reads), and rendering it in an endless loop at 48 kHz stereo.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/runtime/audio.h"

struct openmpt_module;

namespace tarvel {

inline constexpr std::size_t kMaxModuleBytes = std::size_t{64} << 20;

// Opens a module file for reading, close-on-exec, without waiting on it: only a regular file is
// accepted, since opening or reading a FIFO or a device can block for ever and a directory or a
// socket holds no module. The descriptor, or -1 and the reason.
int OpenModuleFile(const std::string& path, std::string& why);

// Reads a module file whole (opened with OpenModuleFile). False and the reason when it is missing,
// unreadable, not a regular file, empty or larger than kMaxModuleBytes.
bool ReadModuleFile(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& why);

// For a Scream Tracker 3 module: the reason it is truncated (a pattern or a sample reaches past
// the end of the file), or empty when it is whole or not an S3M file. The decoder plays such a
// file without complaint, so the player checks it itself.
std::string S3mTruncation(std::span<const std::uint8_t> bytes);

// The decoder's one-time set-up (its resampling tables: some 15 ms, taken by the first module
// loaded in a process). Safe to run on another thread while a module loads: a load waits for a
// set-up under way. A program that loads its first module later can do it beforehand, beside
// other start-up work.
void PrepareModuleDecoding();

class ModulePlayer {
 public:
  // A module ready to play from its start, looping forever; nullptr and the reason when the bytes
  // are not a module that can be played.
  static std::unique_ptr<ModulePlayer> Load(std::span<const std::uint8_t> bytes, std::string& why);
  // ReadModuleFile, then Load.
  static std::unique_ptr<ModulePlayer> LoadFile(const std::string& path, std::string& why);

  ~ModulePlayer();
  ModulePlayer(const ModulePlayer&) = delete;
  ModulePlayer& operator=(const ModulePlayer&) = delete;

  // The next frames as interleaved stereo floats at kAudioRate, nominally within -1..1. Takes no
  // lock and allocates nothing, so an audio callback may call it.
  void Render(float* stereo, std::size_t frames);
  // Discards the next frames: what follows is exactly what continuous play gives there.
  void Skip(std::size_t frames);
  // Goes to frame `frame` of continuous play from the start (a live seek), in a few
  // milliseconds however far: the decoder's seek to the row, with the samples that sound there
  // played on from their places, then the rest of the way rendered and discarded. Within a few
  // milliseconds of continuous play (the loop's restarts are counted by the pass's duration),
  // not sample for sample: an exact place takes Skip.
  void SeekNear(std::uint64_t frame);
  // One pass through the order list, before it loops.
  double duration_seconds() const;

 private:
  explicit ModulePlayer(openmpt_module* module) : module_(module) {}
  openmpt_module* module_;
};

}  // namespace tarvel
