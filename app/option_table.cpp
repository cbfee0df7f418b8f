// The table of options, and the --help lines made from it.
#include "app/option_table.h"

#include <algorithm>

#include "show/scene_table.h"

namespace tarvel {
namespace {

// Holds the options as rows of data, with the lookups and the help text that read them. A row's
// apply is a lambda without captures, so it fits a plain function pointer, and it reads just the
// value field its kind fills: a kShowTime row calls times.front(), so the value must hold one time
// by then. The searches take the first match, so names must stay unique, and --help prints the
// rows in the order they stand here. The takers bits say where an option may be given, and the
// name lists are worked out from them.
constexpr OptionSpec kOptions[] = {
    {"--headless", ValueKind::kNone, "", 0, 0, kHeadless | kRecording | kPage,
     "no window, no audio; show time runs on a virtual clock",
     [](Options& o, const OptionValue&) { o.headless = true; }},
    // Far below 0.01 the show's times, slowed down, overflow the clock's conversions.
    {"--speed", ValueKind::kNumber, "X", 0.01, 10000, kWindow | kPage,
     "window: play X times faster than real time\n(0.01 to 10000; default 1)",
     [](Options& o, const OptionValue& v) { o.window.speed = v.number; }},
    {"--scale", ValueKind::kWhole, "N", 1, 16, kWindow,
     "window: scale by N (1 to 16; default the largest that\nfits)",
     [](Options& o, const OptionValue& v) { o.window.scale = v.whole; }},
    {"--fullscreen", ValueKind::kNone, "", 0, 0, kWindow,
     "start in full screen (F11 or Alt+Enter toggles)",
     [](Options& o, const OptionValue&) { o.window.fullscreen = true; }},
    {"--fit", ValueKind::kChoice, "integer|fill", 0, 0, kWindow,
     "window: whole factors only, or fill it (4:3, sharp);\n"
     "default integer at the window's own size, fill in\nfull screen or resized",
     [](Options& o, const OptionValue& v) {
       // The choice is an index into the words of value_name, split at the bar: 0 is integer, 1 is
       // fill. Changing the order of the words there means changing this test too.
       o.window.fit = v.choice == 0 ? Fit::kInteger : Fit::kFill;
     }},
    {"--controls", ValueKind::kChoice, "on|off", 0, 0, kWindow,
     "window: the player's keys (default on); off, every key\n"
     "is the show's but F11, Alt+Enter, Pause and PrintScreen",
     [](Options& o, const OptionValue& v) { o.window.controls = v.choice == 0; }},
    {"--window-stats", ValueKind::kNone, "", 0, 0, kWindow,
     "at the end, print the frames presented and their rate",
     [](Options& o, const OptionValue&) { o.window.statistics = true; }},
    {"--trace", ValueKind::kFile, "FILE", 0, 0, kEvery, "write one tab-separated line per event",
     [](Options& o, const OptionValue& v) { o.trace_path = v.text; },
     // The page keeps its trace in its own file and offers it for download.
     "/trace.tsv"},
    {"--snapshot-dir", ValueKind::kFolder, "DIR", 0, 0, kNative,
     "write a PNG of the screen when each scene ends",
     [](Options& o, const OptionValue& v) { o.snapshot_dir = v.text; }},
    {"--snapshot-at", ValueKind::kShowTimes, "MS,...", 0, 0, kEvery,
     "write a PNG of the screen at each show time (ms)",
     [](Options& o, const OptionValue& v) {
       // Adds to the list rather than replacing it, so times from an earlier use are kept. They
       // stay in the order given, duplicates included.
       o.snapshot_at.insert(o.snapshot_at.end(), v.times.begin(), v.times.end());
     }},
    {"--keys", ValueKind::kKeys, "T:KEY,...", 0, 0, kEvery,
     "type KEY at show time T (ms); KEY is esc, enter,\n"
     "space, tab, backspace, a-z, 0-9, f1-f12, up, down,\n"
     "left, right, home, end, pgup, pgdn, ins, del (in any\n"
     "case), or a key code of two or more digits",
     [](Options& o, const OptionValue& v) {
       // Appends as --snapshot-at does, so keys already in the options stay ahead of the new ones.
       o.keys.insert(o.keys.end(), v.keys.begin(), v.keys.end());
     }},
    {"--start",
     ValueKind::kShowTime,
     "T",
     0,
     kShowLengthMs - 1,
     kEvery | kReport,
     "start at show time T: ms, m:ss[.mmm] or a chapter\n"
     "(--chapters); the show before it is played unseen on\nthe virtual clock",
     [](Options& o, const OptionValue& v) { o.start_ms = v.times.front(); },
     {},
     "t"},
    {"--end",
     ValueKind::kShowTime,
     "T",
     1,
     kShowLengthMs,
     kEvery | kReport,
     "end the run at show time T, with code 0 and no text\nscreen",
     [](Options& o, const OptionValue& v) { o.end_ms = v.times.front(); },
     {},
     "end"},
    {"--display", ValueKind::kChoice, "scan|frame", 0, 0, kEvery | kReport,
     "what the window, the recording and the page show: the\n"
     "raster scan of a 60 Hz monitor (default), or each\nstate of the screen whole",
     [](Options& o, const OptionValue& v) {
       // Index 0 is scan, the first word of value_name; the other index means frame.
       o.display = v.choice == 0 ? DisplayRule::kScan : DisplayRule::kFrame;
     }},
    {"--reduce-flashes", ValueKind::kNone, "", 0, 0, kWindow | kRecording | kPage | kReport,
     "hold the picture through the show's flash bursts\n"
     "(the raster scan): the window, the recording, the page",
     [](Options& o, const OptionValue&) { o.reduce_flashes = true; }},
    {"--flash-report", ValueKind::kNone, "", 0, 0, kReport,
     "play the show headless and print its flashes against\n"
     "the general and red flash thresholds (with --display,\n"
     "--start, --end, --reduce-flashes)",
     [](Options& o, const OptionValue&) { o.flash_report = true; }},
    // A recording runs on the virtual clock: --headless changes nothing.
    {"--record", ValueKind::kFile, "FILE", 0, 0, kHeadless | kRecording,
     "record the show as a video (.mkv, .mp4 or .webm),\nheadless",
     [](Options& o, const OptionValue& v) { o.record.path = v.text; }},
    {"--lossless", ValueKind::kNone, "", 0, 0, kRecording,
     "record with a lossless codec (FFV1 and FLAC in .mkv)",
     [](Options& o, const OptionValue&) { o.record.lossless = true; }},
    {"--fps", ValueKind::kWhole, "N", 1, 240, kRecording,
     "frames per second of the recording (1 to 240;\ndefault 60)",
     [](Options& o, const OptionValue& v) { o.record.fps = v.whole; }},
    {"--record-scale", ValueKind::kWhole, "N", 1, 8, kRecording,
     "scale the recording by N (1 to 8; default 2,\n1280x960)",
     [](Options& o, const OptionValue& v) { o.record.scale = v.whole; }},
    {"--chapters", ValueKind::kNone, "", 0, 0, kNative,
     "print the chapters (name, start, length, label)",
     [](Options& o, const OptionValue&) { o.chapters = true; }},
    {"--help", ValueKind::kNone, "", 0, 0, kNative, "this text",
     [](Options& o, const OptionValue&) { o.help = true; }},
    {"--version", ValueKind::kNone, "", 0, 0, kNative, "the version",
     [](Options& o, const OptionValue&) { o.version = true; }},
};

// Where --help's descriptions start.
constexpr std::size_t kHelpColumn = 24;

}  // namespace

// The span views the constant table itself, so it stays valid for the whole program and nothing is
// copied.
std::span<const OptionSpec> OptionTable() {
  return kOptions;
}

// Compares the whole name, dashes included, so neither a shortened name nor one with its value
// attached matches. The pointer returned is into the table: it needs no freeing, and null means
// there is no such option.
const OptionSpec* FindOption(std::string_view name) {
  const auto* found = std::find_if(std::begin(kOptions), std::end(kOptions),
                                   [&](const OptionSpec& option) { return option.name == name; });
  return found == std::end(kOptions) ? nullptr : found;
}

const OptionSpec* FindByPageName(std::string_view name) {
  // Rows without a page name of their own hold an empty one, so an empty name would otherwise
  // match the first of them, --headless.
  if (name.empty()) return nullptr;
  const auto* found =
      std::find_if(std::begin(kOptions), std::end(kOptions),
                   [&](const OptionSpec& option) { return option.page_name == name; });
  return found == std::end(kOptions) ? nullptr : found;
}

// Takers must all be present, while a single bit of not_by is enough to refuse. For --fps, which
// has kRecording alone, takers kRecording with not_by kWindow gives true; --reduce-flashes has
// both bits and gives false. With takers 0 the first test holds for every option, leaving not_by
// to decide.
bool TakenOnlyBy(const OptionSpec& option, unsigned takers, unsigned not_by) {
  return (option.takers & takers) == takers && (option.takers & not_by) == 0;
}

// Collects the names first, because the word before the last one depends on how many there are.
// With takers kRecording and not_by kWindow | kHeadless the result is "--lossless, --fps and
// --record-scale", in table order.
std::string NamesTakenOnlyBy(unsigned takers, unsigned not_by) {
  std::vector<std::string_view> names;
  for (const OptionSpec& option : kOptions) {
    if (TakenOnlyBy(option, takers, not_by)) names.push_back(option.name);
  }
  std::string joined;
  for (std::size_t i = 0; i < names.size(); ++i) {
    // With three names, i = 1 gives a comma and i = 2, the last, gives " and ". A single name gets
    // no separator, and no names give an empty string.
    if (i > 0) joined += i + 1 == names.size() ? " and " : ", ";
    joined += names[i];
  }
  return joined;
}

// Builds each entry in two columns, the name with its value on the left and the description from
// kHelpColumn on. Lines break only where the help text has a newline, so a long description has to
// be broken by hand in the table.
std::string OptionHelp() {
  std::string help;
  for (const OptionSpec& option : kOptions) {
    std::string line = "  ";
    line += option.name;
    if (!option.value_name.empty()) {
      line += ' ';
      line += option.value_name;
    }
    // Pads the left column and never cuts it: "  --speed X" is 11 characters and grows to 24,
    // while a left part of 30 would grow to 31, keeping one space before the description.
    line.resize(std::max(kHelpColumn, line.size() + 1), ' ');
    for (const char c : option.help) {
      if (c == '\n') {
        line += '\n';
        // Indents a continued line to the column where the first one normally starts.
        line.append(kHelpColumn, ' ');
      } else {
        line += c;
      }
    }
    help += line;
    help += '\n';
  }
  return help;
}

}  // namespace tarvel
