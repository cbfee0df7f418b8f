// The options of a run, read from either door: the native program's command line, or the page's
// address (`?speed=2` is `--speed 2`). One parser, over the one table of option_table.h, so both
// doors accept and refuse the same options with the same one-line messages. Options only choose
// the machine and what is recorded; they never change the show.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "display/display_rule.h"
#include "display/placement.h"
#include "platform/runtime/machine.h"
#include "player/chapters.h"

namespace tarvel {

struct ScheduledKey {
  std::uint64_t t_ms;
  KeyStroke key;
};

// What the window takes (and of it, the page takes the speed).
struct WindowChoices {
  int scale = 0;  // 0: the largest whole factor that fits
  bool fullscreen = false;
  double speed = 1.0;
  bool statistics = false;
  std::optional<Fit> fit = std::nullopt;
  bool controls = true;  // --controls on|off
};

// What a recording takes; no recording when its path is empty.
struct RecordChoices {
  std::string path;
  int fps = 60;
  int scale = 2;
  bool lossless = false;
};

struct Options {
  bool help = false;
  bool version = false;
  bool chapters = false;
  bool flash_report = false;    // --flash-report: the report instead of the show
  bool reduce_flashes = false;  // for the window, the recording, the page and the report
  bool headless = false;
  std::uint64_t start_ms = 0;  // --start
  std::uint64_t end_ms = 0;    // --end; 0: none
  WindowChoices window;
  DisplayRule display = DisplayRule::kScan;  // for the window and the recording
  std::string trace_path;
  std::optional<std::string> snapshot_dir;
  std::vector<std::uint64_t> snapshot_at;
  std::vector<ScheduledKey> keys;
  RecordChoices record;  // a recording is headless
};

struct ParsedOptions {
  Options options;
  std::string error;  // empty when the options are good
};

// Where the options came in.
enum class Door {
  kCommandLine,  // the native program
  kPage,         // the page's address, as ParseAddress turns it into arguments
};

ParsedOptions ParseOptions(const std::vector<std::string>& args, Door door = Door::kCommandLine);
// The page's address (its query, with or without the '?'): `name` for an option without a value
// and `name=value` for one with, joined by '&', escaped as addresses are (%XX, + for a space).
ParsedOptions ParseAddress(std::string_view query);
// --help: the options of the table, the window's keys, the exit codes and the signals that end
// the run (their names, as "INT, TERM, ...", from the machine that takes them).
std::string UsageText(std::string_view end_signals);
// --chapters: one line a chapter, its name, start, length and label, in columns.
std::string ChapterTable(std::span<const Chapter> chapters);

}  // namespace tarvel
