// Command-line parsing, and the checks of the outputs a command line asks for.
#include "app/options.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <unordered_map>
#include <utility>

#include "machines/posix/signals.h"
#include "platform/runtime/key_names.h"
#include "platform/runtime/option_text.h"
#include "platform/runtime/printable.h"
#include "record/output_file.h"
#include "record/snapshot_writer.h"
#include "show/scene_table.h"

namespace tarvel {
namespace {

constexpr double kMinSpeed = 0.01;
constexpr double kMaxSpeed = 10000;

// The end signals' names on lines of the help's width, under the exit codes' explanations.
std::string WrappedSignalNames() {
  constexpr std::size_t kIndent = 11, kWidth = 80;
  std::string out, line;
  const std::string names = EndSignalNames();
  for (std::size_t start = 0; start < names.size();) {
    std::size_t end = names.find(", ", start);
    end = end == std::string::npos ? names.size() : end + 1;
    const std::string word = names.substr(start, end - start);
    if (!line.empty() && kIndent + line.size() + 1 + word.size() > kWidth) {
      out += std::string(kIndent, ' ') + line + "\n";
      line.clear();
    }
    line += line.empty() ? word : " " + word;
    start = end + 1;
  }
  return out + std::string(kIndent, ' ') + line + "\n";
}

}  // namespace

const std::string& UsageText() {
  static const std::string text =
      std::string(
          "Usage: tarvel [options]\n"
          "  --headless            no window and no audio; show time runs on a virtual clock\n"
          "  --speed X             play X times faster than real time (window; 0.01-10000;\n"
          "                        default 1)\n"
          "  --scale N             window scale factor (default: the largest that fits)\n"
          "  --fullscreen          start in full screen (F11 or Alt+Enter toggles)\n"
          "  --fit integer|fill    window: whole factors only, or fill it (4:3, sharp); default\n"
          "                        integer at the window's own size, fill in full screen or "
          "resized\n"
          "  --window-stats        at the end, print the frames presented and their rate\n"
          "  --trace FILE          write one tab-separated line per event\n"
          "  --snapshot-dir DIR    write a PNG of the screen when each scene ends\n"
          "  --snapshot-at MS,...  write a PNG of the screen at each show time (ms)\n"
          "  --keys T:KEY,...      type KEY at show time T (ms); KEY is esc, enter, space, tab,\n"
          "                        backspace, a-z, 0-9, f1-f12, up, down, left, right, home, end,\n"
          "                        pgup, pgdn, ins, del, or a key code of two or more digits\n"
          "  --display scan|frame  what the window and the recording show: the raster scan of a\n"
          "                        60 Hz monitor (default), or each state of the screen whole\n"
          "  --record FILE         record the show as a video (.mkv, .mp4 or .webm), headless\n"
          "  --lossless            record with a lossless codec (FFV1 and FLAC in .mkv)\n"
          "  --fps N               frames per second of the recording (1-240; default 60)\n"
          "  --record-scale N      scale the recording by N (1-8; default 2, 1280x960)\n"
          "  --help                this text\n"
          "  --version             the version\n"
          "A value follows its option after a space or an = (--scale 3, --scale=3).\n"
          "--speed, --scale, --fullscreen, --fit and --window-stats are the window's;\n"
          "--lossless, --fps and --record-scale the recording's.\n"
          "\n"
          "Keys in the window:\n"
          "  ESC                   read at the show's checkpoints: ends the show (code 1)\n"
          "  F11, Alt+Enter        full screen on and off\n"
          "  Pause                 holds the show and its music until the next key\n"
          "  PrintScreen           saves the picture shown as tarvel-<show ms>.png in the\n"
          "                        pictures folder (or the current one)\n"
          "  These four never reach the show; every other key does, and it ignores them.\n"
          "\n"
          "Exit codes:\n"
          "  0        the whole show\n"
          "  1        ESC at a checkpoint, a closed window, or graphics that could not start\n"
          "  2        a bad command line, or an output that can't be made (nothing is created)\n"
          "  3        an output that could not be written completely (it leaves nothing)\n"
          "  128 + N  signal N: outputs finished, music stopped; the signals are\n") +
      WrappedSignalNames();
  return text;
}

ParsedOptions ParseOptions(const std::vector<std::string>& args) {
  ParsedOptions r;
  Options& o = r.options;
  auto fail = [&](std::string message) {
    r.error = std::move(message);
    return r;
  };
  bool record_tuned = false;  // a recording option other than --record itself
  std::string window_option;  // the first of the window's own options given
  for (std::size_t i = 0; i < args.size(); ++i) {
    // --opt=value as well as --opt value.
    std::string a = args[i];
    std::optional<std::string> inline_value;
    if (const std::size_t eq = a.find('='); a.rfind("--", 0) == 0 && eq != std::string::npos) {
      inline_value = a.substr(eq + 1);
      a.resize(eq);
    }
    auto value = [&](std::string& out) {
      if (inline_value) {
        out = *std::exchange(inline_value, std::nullopt);
        return true;
      }
      if (i + 1 >= args.size()) return false;
      out = args[++i];
      return true;
    };
    if (window_option.empty() && (a == "--speed" || a == "--scale" || a == "--fullscreen" ||
                                  a == "--fit" || a == "--window-stats")) {
      window_option = a;
    }
    std::string v;
    if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--version") {
      o.version = true;
    } else if (a == "--headless") {
      o.headless = true;
    } else if (a == "--fullscreen") {
      o.window.fullscreen = true;
    } else if (a == "--window-stats") {
      o.window.statistics = true;
    } else if (a == "--speed") {
      if (!value(v)) return fail("--speed needs a value");
      // A plain decimal number, whatever the locale. Far below 0.01 the show's times, slowed
      // down, overflow the clock's conversions.
      double speed = 0;
      const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), speed);
      if (v.empty() || ec != std::errc{} || end != v.data() + v.size() || !std::isfinite(speed) ||
          speed < kMinSpeed || speed > kMaxSpeed)
        return fail("--speed must be a number from 0.01 to 10000: " + Printable(v));
      o.window.speed = speed;
    } else if (a == "--scale") {
      std::uint64_t n = 0;
      if (!value(v) || !ParseUnsigned(v, n) || n < 1 || n > 16)
        return fail("--scale must be a whole number from 1 to 16");
      o.window.scale = static_cast<int>(n);
    } else if (a == "--fit") {
      if (!value(v) || (v != "integer" && v != "fill"))
        return fail("--fit must be integer or fill");
      o.window.fit = v == "integer" ? Fit::kInteger : Fit::kFill;
    } else if (a == "--display") {
      if (!value(v) || (v != "scan" && v != "frame"))
        return fail("--display must be scan or frame");
      o.display = v == "scan" ? DisplayRule::kScan : DisplayRule::kFrame;
    } else if (a == "--trace") {
      if (!value(v) || v.empty()) return fail("--trace needs a file name");
      o.trace_path = v;
    } else if (a == "--snapshot-dir") {
      if (!value(v) || v.empty()) return fail("--snapshot-dir needs a directory");
      o.snapshot_dir = v;
    } else if (a == "--snapshot-at") {
      if (!value(v)) return fail("--snapshot-at needs a list of show times");
      for (const std::string_view t : SplitCommas(v)) {
        std::uint64_t ms = 0;
        if (!ParseUnsigned(t, ms))
          return fail("--snapshot-at: not a show time in ms: " + Printable(t));
        o.snapshot_at.push_back(ms);
      }
    } else if (a == "--keys") {
      if (!value(v)) return fail("--keys needs a list of T:KEY");
      for (const std::string_view item : SplitCommas(v)) {
        const std::size_t colon = item.find(':');
        std::uint64_t t = 0;
        if (colon == std::string::npos || !ParseUnsigned(item.substr(0, colon), t))
          return fail("--keys: expected T:KEY, got " + Printable(item));
        const auto key = KeyByName(item.substr(colon + 1));
        if (!key) return fail("--keys: unknown key " + Printable(item.substr(colon + 1)));
        o.keys.push_back(ScheduledKey{t, *key});
      }
    } else if (a == "--record") {
      if (!value(v) || v.empty()) return fail("--record needs a file name");
      o.record.path = v;
    } else if (a == "--lossless") {
      o.record.lossless = true;
      record_tuned = true;
    } else if (a == "--fps") {
      std::uint64_t n = 0;
      if (!value(v) || !ParseUnsigned(v, n) || n < 1 || n > 240)
        return fail("--fps must be a whole number from 1 to 240");
      o.record.fps = static_cast<int>(n);
      record_tuned = true;
    } else if (a == "--record-scale") {
      std::uint64_t n = 0;
      if (!value(v) || !ParseUnsigned(v, n) || n < 1 || n > 8)
        return fail("--record-scale must be a whole number from 1 to 8");
      o.record.scale = static_cast<int>(n);
      record_tuned = true;
    } else {
      return fail("unknown option " + Printable(a));
    }
    if (inline_value) return fail(a + " takes no value: " + Printable(args[i]));
  }
  if (record_tuned && o.record.path.empty())
    return fail("--lossless, --fps and --record-scale go with --record");
  if (!window_option.empty() && (o.headless || !o.record.path.empty()))
    return fail(window_option + " goes with the window, not with --headless or --record");
  o.window.display = o.display;
  // A recording runs on the virtual clock.
  if (!o.record.path.empty()) o.headless = true;
  return r;
}

namespace {

// The regular files the outputs will be, so that no two outputs are one file. Looked up by
// hash: a command line may list tens of thousands of snapshot times.
class OutputClaims {
 public:
  // Empty when file is no other output's; the message otherwise, naming the first to claim it.
  std::string Claim(const std::string& file, std::string what) {
    const auto [claim, fresh] = claims_.try_emplace(file, std::move(what));
    if (fresh) return {};
    std::string message = std::move(what);
    message += " is the same file as ";
    message += claim->second;
    return message;
  }

 private:
  std::unordered_map<std::string, std::string> claims_;  // file -> the output that claimed it
};

// "cannot <doing> <path>: <why>", the path made printable.
std::string Cannot(const char* doing, const std::string& path, const std::string& why) {
  std::string message = "cannot ";
  message += doing;
  message += Printable(path);
  message += ": ";
  message += why;
  return message;
}

// Checks one output file; empty when it can be written and is no other output's.
std::string CheckFile(const char* doing, const char* what, const std::string& path,
                      OutputClaims& claims) {
  OutputTarget target;
  std::string why;
  if (!ResolveOutput(path, target, why)) return Cannot(doing, path, why);
  if (target.direct) return {};  // a FIFO or a device may well take two outputs
  std::string named = what;
  named += Printable(path);
  return claims.Claim(target.file, std::move(named));
}

}  // namespace

std::string CheckOutputs(const Options& o) {
  OutputClaims claims;
  std::string bad;
  if (!o.record.path.empty()) {
    bad = CheckFile("record to ", "the recording ", o.record.path, claims);
    if (!bad.empty()) return bad;
  }
  if (!o.trace_path.empty()) {
    bad = CheckFile("write the trace ", "the trace ", o.trace_path, claims);
    if (!bad.empty()) return bad;
  }
  if (!o.snapshot_dir && o.snapshot_at.empty()) return {};
  std::string dir = o.snapshot_dir.value_or("");
  if (!dir.empty()) {
    std::string missing, why;
    if (!CheckOutputFolder(dir, missing, why)) return Cannot("write snapshots in ", dir, why);
    if (!missing.empty()) {
      // A folder still to be made holds no file yet; it must be no other output.
      std::string named = "the snapshot folder ";
      named += Printable(dir);
      return claims.Claim(missing, std::move(named));
    }
    if (dir.back() != '/') dir += '/';
  }
  std::vector<std::string> names;
  if (o.snapshot_dir) {
    for (const Scene& scene : ShowScenes())
      names.push_back(SceneSnapshotName(scene.order, scene.name));
    names.push_back(kCloseGraphSnapshotName);
  }
  std::vector<std::uint64_t> times = o.snapshot_at;  // a time listed twice is one snapshot
  std::sort(times.begin(), times.end());
  times.erase(std::unique(times.begin(), times.end()), times.end());
  for (const std::uint64_t t : times) names.push_back(AtSnapshotName(t));
  for (const std::string& name : names) {
    bad = CheckFile("write the snapshot ", "the snapshot ", dir + name, claims);
    if (!bad.empty()) return bad;
  }
  return {};
}

}  // namespace tarvel
