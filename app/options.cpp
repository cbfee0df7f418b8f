// The one parser of options, for both doors, and --help.
#include "app/options.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <utility>

#include "app/key_names.h"
#include "app/option_table.h"
#include "app/option_text.h"
#include "display/flash_reducer.h"
#include "platform/runtime/printable.h"
#include "player/chapters.h"
#include "player/controls.h"
#include "show/scene_table.h"

namespace tarvel {
namespace {

// %g drops trailing zeros, so a bound of 60 reads "60" and one of 0.25 reads "0.25"; it keeps six
// significant digits, so a bound of 1234567 would read as 1.23457e+06.
std::string Bound(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", v);
  return text;
}

// "a or b" of a choice's "a|b".
std::string Choices(std::string_view words) {
  std::string listed;
  for (const std::string_view word : SplitAt(words, '|')) {
    if (!listed.empty()) listed += " or ";
    listed += word;
  }
  return listed;
}

// Reads the value given to option (nullopt: none); the one-line message when it is bad.
std::string ReadValue(const OptionSpec& option, const std::optional<std::string>& given,
                      OptionValue& out) {
  const std::string name(option.name);
  // A switch returns before the missing-value test, since the caller passes nullopt for it by
  // design.
  if (option.kind == ValueKind::kNone) return {};
  // The last option on the line, with nothing after it.
  if (!given) return name + " needs a value";
  const std::string& v = *given;
  switch (option.kind) {
    case ValueKind::kNone:
      return {};
    case ValueKind::kNumber: {
      double number = 0;
      // ParseDecimal accepts numbers out of a double's range, so the finite test and the bounds
      // have to follow it. Both bounds are themselves allowed.
      if (!ParseDecimal(v, number) || !std::isfinite(number) || number < option.min ||
          number > option.max)
        return name + " must be a number from " + Bound(option.min) + " to " + Bound(option.max) +
               ": " + Printable(v);
      out.number = number;
      return {};
    }
    case ValueKind::kWhole: {
      std::uint64_t n = 0;
      // The range is checked on the full 64-bit number, before it is narrowed: 4294967297 cast
      // first could pass as 1. The cast below relies on the table's bounds fitting an int.
      if (!ParseUnsigned(v, n) || static_cast<double>(n) < option.min ||
          static_cast<double>(n) > option.max)
        return name + " must be a whole number from " + Bound(option.min) + " to " +
               Bound(option.max);
      out.whole = static_cast<int>(n);
      return {};
    }
    case ValueKind::kChoice: {
      const std::vector<std::string_view> words = SplitAt(option.value_name, '|');
      const auto word = std::find(words.begin(), words.end(), v);
      if (word == words.end()) return name + " must be " + Choices(option.value_name);
      // The choice is the word's position in value_name: for "a|b|c", "b" gives 1. Reordering the
      // words in the table therefore changes what apply receives.
      out.choice = static_cast<std::size_t>(word - words.begin());
      return {};
    }
    case ValueKind::kFile:
    case ValueKind::kFolder:
      if (v.empty())
        return name +
               (option.kind == ValueKind::kFile ? " needs a file name" : " needs a directory");
      out.text = v;
      return {};
    case ValueKind::kShowTimes:
      for (const std::string_view t : SplitCommas(v)) {
        std::uint64_t ms = 0;
        if (!ParseUnsigned(t, ms)) return name + ": not a show time in ms: " + Printable(t);
        // Times keep the order and the repeats they were given in; CheckOutputs and the page's
        // main sort and thin out their own copies.
        out.times.push_back(ms);
      }
      return {};
    case ValueKind::kShowTime: {
      const auto t = ParseShowTime(v, ShowChapters());
      if (!t)
        return name + ": not a show time (ms, m:ss, m:ss.mmm or a chapter name): " + Printable(v);
      if (static_cast<double>(*t) < option.min || static_cast<double>(*t) > option.max)
        return name + " must be a show time from " +
               FormatShowTime(static_cast<std::uint64_t>(option.min)) + " to " +
               FormatShowTime(static_cast<std::uint64_t>(option.max)) + ": " + Printable(v);
      // A single time travels in the same vector as a list, as its one element.
      out.times.push_back(*t);
      return {};
    }
    case ValueKind::kKeys:
      for (const std::string_view item : SplitCommas(v)) {
        // The first colon divides the item, so everything after it, further colons included, is
        // the key's name.
        const std::size_t colon = item.find(':');
        std::uint64_t t = 0;
        if (colon == std::string::npos || !ParseUnsigned(item.substr(0, colon), t))
          return name + ": expected T:KEY, got " + Printable(item);
        const auto key = KeyByName(item.substr(colon + 1));
        if (!key) return name + ": unknown key " + Printable(item.substr(colon + 1));
        out.keys.push_back(ScheduledKey{t, *key});
      }
      return {};
  }
  return {};
}

// An address's text as it stands for: %XX is the byte XX and + a space; a % without two hex
// digits after it stays as it is, as browsers leave it.
std::string Unescaped(std::string_view s) {
  // The value of a hex digit in either case, or -1, which the caller tests for before it combines
  // two digits.
  auto hex = [](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '+') {
      out += ' ';
    } else if (s[i] == '%' && i + 2 < s.size() && hex(s[i + 1]) >= 0 && hex(s[i + 2]) >= 0) {
      // For "%41" this is 4 * 16 + 1 = 65, the letter A. The text is read once and the result
      // isn't read again, so "%2541" becomes "%41" and stays so.
      out += static_cast<char>(hex(s[i + 1]) * 16 + hex(s[i + 2]));
      // Skips the two digits; the loop's own step passes the percent sign.
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

// The end signals' names ("INT, TERM, ...") on lines of the help's width, under the exit codes'
// explanations.
std::string WrappedSignalNames(std::string_view names) {
  constexpr std::size_t kIndent = 11, kWidth = 80;
  std::string out, line;
  for (std::size_t start = 0; start < names.size();) {
    std::size_t end = names.find(", ", start);
    // One past the comma, so that the comma stays with its word; the last name has none and runs
    // to the end.
    end = end == std::string_view::npos ? names.size() : end + 1;
    const std::string word(names.substr(start, end - start));
    // The 1 is the space before the word. A line may fill the width exactly: 11 + 60 + 1 + 8 = 80
    // still fits, and a word of 9 starts a new line.
    if (!line.empty() && kIndent + line.size() + 1 + word.size() > kWidth) {
      out += std::string(kIndent, ' ') + line + "\n";
      line.clear();
    }
    line += line.empty() ? word : " " + word;
    // Steps over the space after the comma. In "INT, TERM" the first end is 4 and the next start
    // 5; after the last name start passes the size, which ends the loop.
    start = end + 1;
  }
  // The loop writes a line only when the next word overflows it, so the last line is still waiting
  // here.
  return out + std::string(kIndent, ' ') + line + "\n";
}

// The controls' lines, in the columns of the options'.
std::string ControlKeysHelp() {
  std::string out;
  for (const ControlHelp& line : ControlHelpLines()) {
    std::string keys = "  " + std::string(line.keys);
    // Pads to column 24, but leaves at least one space after longer keys: 12 characters grow to
    // 24, and 32 to 33.
    keys.resize(std::max<std::size_t>(keys.size() + 1, 24), ' ');
    out += keys + std::string(line.does) + "\n";
  }
  return out;
}

// The warning, where it is due, and the options that answer it.
std::string FlashHelp() {
  if (ShowFlashHolds().empty()) return {};
  return "\nFlashing:\n  " + std::string(kFlashWarning) +
         "\n  --reduce-flashes holds the picture through its bursts (the window, the\n"
         "  recording, the page); --flash-report lists them.\n";
}

}  // namespace

// The lists of the window's and the recording's options come from the same taker masks that
// ParseOptions tests, so the help and the refusals agree; change the masks in both places.
std::string UsageText(std::string_view end_signals) {
  return "Usage: tarvel [options]\n" + OptionHelp() +
         "A value follows its option after a space or an = (--scale 3, --scale=3).\n"
         "A show time T is in ms (83500), m:ss or m:ss.mmm (1:23.5), or a chapter's name.\n" +
         NamesTakenOnlyBy(kWindow, kHeadless | kRecording) + "\nare the window's; " +
         NamesTakenOnlyBy(kRecording, kWindow | kHeadless | kPage) + " the recording's.\n" +
         "\n"
         "Keys in the window (the player's; --controls off gives them to the show):\n" +
         ControlKeysHelp() +
         "  Pause pauses too, and PrintScreen saves tarvel-<show ms>.png in the pictures\n"
         "  folder (or the current one). None of these keys reach the show. With\n"
         "  --controls off every key does but F11 and Alt+Enter; Pause then holds all\n"
         "  until the next key, which the show doesn't see either; PrintScreen saves the\n"
         "  picture.\n" +
         FlashHelp() +
         "\n"
         "Exit codes:\n"
         "  0        the whole show\n"
         "  1        ESC at a checkpoint, a closed window, or graphics that can't start\n"
         "  2        a bad command line, or an output that can't be made: one line, and\n"
         "           nothing is created\n"
         "  3        an output not written completely (the trace, a snapshot, the\n"
         "           recording, or this text, the version or the text screen on standard\n"
         "           output): one line each, and a file leaves nothing of itself\n"
         "  128 + N  signal N: outputs finished, music stopped; the signals are\n" +
         WrappedSignalNames(end_signals);
}

std::string ChapterTable(std::span<const Chapter> chapters) {
  std::string table;
  for (const Chapter& c : chapters) {
    char line[128];
    // Names and labels are views that needn't end in a null, hence the explicit lengths. The
    // formatted times are temporaries that live until the call is over.
    std::snprintf(line, sizeof line, "%-10.*s %10s %10s  %.*s\n", static_cast<int>(c.name.size()),
                  c.name.data(), FormatShowTime(c.start_ms).c_str(),
                  FormatShowTime(c.end_ms - c.start_ms).c_str(), static_cast<int>(c.label.size()),
                  c.label.data());
    table += line;
  }
  return table;
}

// Reads and applies the arguments one by one, noting which kinds of option were seen, and tests
// the combinations only after the loop, so that the options' order doesn't matter. The first error
// ends the parse; the options applied before it remain in the result, so a caller must look at
// error first.
ParsedOptions ParseOptions(const std::vector<std::string>& args, Door door) {
  ParsedOptions r;
  Options& o = r.options;
  auto fail = [&](std::string message) {
    r.error = std::move(message);
    return r;
  };
  const OptionSpec* record_tuned = nullptr;   // a recording option other than --record itself
  const OptionSpec* window_option = nullptr;  // the first of the window's own options given
  const OptionSpec* not_reported = nullptr;   // the first option that --flash-report doesn't take
  for (std::size_t i = 0; i < args.size(); ++i) {
    // --opt=value as well as --opt value.
    std::string a = args[i];
    std::optional<std::string> inline_value;
    // Only the first = divides, so --record=a=b names the file "a=b". An argument without the
    // leading -- is left whole.
    if (const std::size_t eq = a.find('='); a.rfind("--", 0) == 0 && eq != std::string::npos) {
      inline_value = a.substr(eq + 1);
      a.resize(eq);
    }
    if (a == "-h") a = "--help";
    const OptionSpec* option = FindOption(a);
    if (option == nullptr) return fail("unknown option " + Printable(a));
    if (door == Door::kPage && (option->takers & kPage) == 0)
      return fail(a + " is not an option of the page");
    std::optional<std::string> value;
    if (option->kind != ValueKind::kNone) {
      if (inline_value) {
        // The exchange empties inline_value, which a plain move would leave engaged; the test
        // after apply takes one still set for a value given to a switch.
        value = std::exchange(inline_value, std::nullopt);
      } else if (i + 1 < args.size()) {
        // The next argument is the value whatever it looks like, even with a leading --, and the
        // loop doesn't read it again as an option.
        value = args[++i];
      }
    }
    OptionValue read;
    if (std::string bad = ReadValue(*option, value, read); !bad.empty())
      return fail(std::move(bad));
    option->apply(o, read);
    // Only a switch gets here with its inline value unused, as in --headless=1. No argument was
    // consumed for it, so args[i] is still the text as typed.
    if (inline_value) return fail(a + " takes no value: " + Printable(args[i]));
    // The page is left out of the second mask, so an option the page takes too can still count as
    // the window's.
    if (window_option == nullptr && TakenOnlyBy(*option, kWindow, kHeadless | kRecording))
      window_option = option;
    if (TakenOnlyBy(*option, kRecording, kWindow | kHeadless | kPage)) record_tuned = option;
    if (not_reported == nullptr && (option->takers & kReport) == 0) not_reported = option;
  }
  if (o.flash_report && not_reported != nullptr)
    return fail(std::string(not_reported->name) + " does not go with --flash-report");
  if (o.reduce_flashes && o.display == DisplayRule::kFrame)
    return fail("--reduce-flashes goes with the raster scan, not with --display frame");
  if (record_tuned != nullptr && o.record.path.empty())
    return fail(NamesTakenOnlyBy(kRecording, kWindow | kHeadless | kPage) + " go with --record");
  if (window_option != nullptr && (o.headless || !o.record.path.empty()))
    return fail(std::string(window_option->name) +
                " goes with the window, not with --headless or --record");
  // Zero stands for no end, so --end 0 passes with any start. Equal times are refused: with
  // --start 5000 the earliest end is 5001.
  if (o.end_ms != 0 && o.end_ms <= o.start_ms) return fail("--end must come after --start");
  // A recording runs on the virtual clock.
  if (!o.record.path.empty()) o.headless = true;
  return r;
}

// Rewrites each item as one --name or --name=value argument and leaves the checks to ParseOptions,
// so an unknown name is refused there.
ParsedOptions ParseAddress(std::string_view query) {
  if (!query.empty() && query.front() == '?') query.remove_prefix(1);
  std::vector<std::string> args;
  for (const std::string_view item : SplitAt(query, '&')) {
    if (item.empty()) continue;
    const std::size_t eq = item.find('=');
    // Unescaping comes after the splits at & and =, so a value can hold either one escaped:
    // "a%26b" stays one value, "a&b".
    const std::string key = Unescaped(item.substr(0, eq));
    // The page's own name for an option comes first; any other key is tried as the command line's
    // name without its dashes.
    const OptionSpec* named = FindByPageName(key);
    std::string arg = named != nullptr ? std::string(named->name) : "--" + key;
    const std::string value = eq == std::string_view::npos ? "" : Unescaped(item.substr(eq + 1));
    if (const OptionSpec* option = FindOption(arg);
        option != nullptr && !option->page_value.empty()) {
      // Named alone: the page's own file.
      if (!value.empty()) {
        // Refused here because ParseOptions would see only an ordinary --name=value and accept the
        // address's text in place of page_value.
        ParsedOptions r;
        r.error = arg + " takes no value in the page's address: " + Printable(value);
        return r;
      }
      arg += '=';
      arg += option->page_value;
    } else if (!value.empty() || (option != nullptr && option->kind != ValueKind::kNone &&
                                  eq != std::string_view::npos)) {
      // An empty value is none for a switch (?headless= is ?headless), and empty for the rest.
      arg += '=';
      arg += value;
    }
    args.push_back(std::move(arg));
  }
  return ParseOptions(args, Door::kPage);
}

}  // namespace tarvel
