// The command line of this build. Options only choose the machine and what is recorded; they
// never change the show.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "display/display_rule.h"
#include "machines/window/window_machine.h"
#include "platform/runtime/machine.h"
#include "record/video_encoder.h"

namespace tarvel {

struct ScheduledKey {
  std::uint64_t t_ms;
  KeyStroke key;
};

struct Options {
  bool help = false;
  bool version = false;
  bool headless = false;
  WindowOptions window;
  DisplayRule display = DisplayRule::kScan;  // for the window and the recording
  std::string trace_path;
  std::optional<std::string> snapshot_dir;
  std::vector<std::uint64_t> snapshot_at;
  std::vector<ScheduledKey> keys;
  VideoSettings record;  // no recording when its path is empty; a recording is headless
};

struct ParsedOptions {
  Options options;
  std::string error;  // empty when the command line is good
};

ParsedOptions ParseOptions(const std::vector<std::string>& args);
// Checks every output the options ask for (the recording, the trace, each snapshot) before any
// is made: each can be written, and no two are the same file. Empty when they can; the one-line
// message otherwise.
std::string CheckOutputs(const Options& options);
const std::string& UsageText();

}  // namespace tarvel
