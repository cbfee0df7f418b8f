// The options at both doors, the command line and the page's address: good options, key names,
// and the errors that end with exit code 2.
#include "app/options.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "app/key_names.h"
#include "app/option_table.h"
#include "display/flash_reducer.h"
#include "show/scene_table.h"

namespace tarvel {
namespace {

// Gives the options in one line to show that they don't disturb each other. The error is checked
// first and ends the test, so a refusal is reported by its own message and not by a string of
// wrong fields.
TEST(Options, ParsesEveryOption) {
  const auto r = ParseOptions({"--trace", "t.tsv", "--snapshot-dir", "s", "--snapshot-at",
                               "0,5430,100", "--keys", "10:esc,20:f1,30:7,40:27", "--speed", "2.5",
                               "--scale", "3", "--fullscreen", "--window-stats"});
  ASSERT_EQ(r.error, "");
  const Options& o = r.options;
  // A trace and snapshots don't by themselves turn the window off.
  EXPECT_FALSE(o.headless);
  EXPECT_EQ(o.trace_path, "t.tsv");
  EXPECT_EQ(o.snapshot_dir, "s");
  // The times stay in the order typed; 100 after 5430 is neither sorted nor refused.
  EXPECT_EQ(o.snapshot_at, (std::vector<std::uint64_t>{0, 5430, 100}));
  // Asserted, because the lines below index four elements.
  ASSERT_EQ(o.keys.size(), 4u);
  EXPECT_EQ(o.keys[0].key.code, 27);
  // A function key has no character: code is 0 and scan tells which key it is, here 59 for F1.
  EXPECT_EQ(o.keys[1].key.code, 0);
  EXPECT_EQ(o.keys[1].key.scan, 59);
  // A single digit names the character, so 7 gives code 55. Two digits are read as the code
  // itself, so 27 below is the same key as esc.
  EXPECT_EQ(o.keys[2].key.code, '7');
  EXPECT_EQ(o.keys[3].key.code, 27);
  EXPECT_EQ(o.keys[3].t_ms, 40u);
  EXPECT_DOUBLE_EQ(o.window.speed, 2.5);
  EXPECT_EQ(o.window.scale, 3);
  EXPECT_TRUE(o.window.fullscreen);
  EXPECT_TRUE(o.window.statistics);
}

TEST(Options, ValuesMayFollowAnEqualsSign) {
  const auto r = ParseOptions({"--scale=3", "--speed=2", "--fit=fill", "--keys=10:esc",
                               "--trace=a=b.tsv", "--display=frame"});
  ASSERT_EQ(r.error, "");
  EXPECT_EQ(r.options.window.scale, 3);
  EXPECT_DOUBLE_EQ(r.options.window.speed, 2.0);
  EXPECT_EQ(r.options.window.fit, Fit::kFill);
  ASSERT_EQ(r.options.keys.size(), 1u);
  EXPECT_EQ(r.options.trace_path, "a=b.tsv");  // only the first '=' splits
  EXPECT_EQ(r.options.display, DisplayRule::kFrame);
}

// The refusals depend on the whole combination, not on the order: --fit before --headless gets the
// same message as --scale after it. So the check has to wait until the last argument is read.
// --record counts as headless here, and --reduce-flashes clashes with --display frame even in a
// flash report.
TEST(Options, EachMachineTakesOnlyItsOwnOptions) {
  const struct {
    std::vector<std::string> args;
    const char* error;  // empty: accepted
  } cases[] = {
      {{"--headless", "--scale", "3"},
       "--scale goes with the window, not with --headless or --record"},
      {{"--headless", "--speed", "2"},
       "--speed goes with the window, not with --headless or --record"},
      {{"--record", "x.mkv", "--fullscreen"},
       "--fullscreen goes with the window, not with --headless or --record"},
      {{"--headless", "--window-stats"},
       "--window-stats goes with the window, not with --headless or --record"},
      {{"--fit", "fill", "--headless"},
       "--fit goes with the window, not with --headless or --record"},
      {{"--fps", "30"}, "--lossless, --fps and --record-scale go with --record"},
      {{"--headless=yes"}, "--headless takes no value: --headless=yes"},
      {{"--scale", "3", "--fullscreen"}, ""},
      {{"--record", "x.mkv", "--fps", "30", "--display", "frame"}, ""},
      {{"--reduce-flashes", "--scale", "2"}, ""},
      {{"--record", "x.mkv", "--reduce-flashes"}, ""},
      {{"--reduce-flashes", "--display", "frame"},
       "--reduce-flashes goes with the raster scan, not with --display frame"},
      {{"--flash-report", "--reduce-flashes", "--display", "frame"},
       "--reduce-flashes goes with the raster scan, not with --display frame"},
      {{"--flash-report", "--display", "frame", "--start", "day0", "--end", "day2"}, ""},
      {{"--flash-report", "--trace", "t.tsv"}, "--trace does not go with --flash-report"},
      {{"--headless", "--flash-report"}, "--headless does not go with --flash-report"},
  };
  // Compares the full message, so a command line refused for a different reason fails too.
  for (const auto& c : cases) {
    EXPECT_EQ(ParseOptions(c.args).error, c.error) << c.args.front();
  }
}

// Looks for fragments and not the whole text, so the help can be reworded around them. The array
// holds C strings, so kFlashWarning.data() has to end in a zero byte for the search to stop at its
// end.
TEST(Options, HelpNamesTheKeysAndTheExitCodes) {
  const std::string help = UsageText("INT, TERM");
  for (const char* part : {"ESC", "F11", "Pause", "PrintScreen", "Exit codes", "128 + N",
                           kFlashWarning.data(), "--reduce-flashes holds"}) {
    EXPECT_NE(help.find(part), std::string::npos) << part;
  }
}

// A key is either a character, with its code and scan 0, or an extended key, with code 0 and its
// scan code. Numbers from 0 to 255 give a code directly, but a single digit is taken as a
// character first: "0" is code 48, and code 0 has to be written "00".
TEST(Options, KeyNames) {
  const std::pair<const char*, KeyStroke> cases[] = {
      {"esc", {27, 0}},
      {"enter", {13, 0}},
      {"space", {32, 0}},
      {"tab", {9, 0}},
      {"backspace", {8, 0}},
      {"q", {'q', 0}},
      {"0", {'0', 0}},
      {"f10", {0, 68}},
      {"f11", {0, 133}},
      {"f12", {0, 134}},
      {"home", {0, 71}},
      {"up", {0, 72}},
      {"pgup", {0, 73}},
      {"left", {0, 75}},
      {"right", {0, 77}},
      {"end", {0, 79}},
      {"down", {0, 80}},
      {"pgdn", {0, 81}},
      {"ins", {0, 82}},
      {"del", {0, 83}},
      {"255", {255, 0}},
      {"00", {0, 0}},
      // In any case; a capital letter types the lower-case one, as the name in lower case.
      {"ESC", {27, 0}},
      {"Enter", {13, 0}},
      {"F11", {0, 133}},
      {"F1", {0, 59}},
      {"PgDn", {0, 81}},
      {"A", {'a', 0}},
  };
  for (const auto& [name, key] : cases) {
    const auto parsed = KeyByName(name);
    // Asserted because parsed is dereferenced next; a name that isn't found ends the test, leaving
    // the later names unchecked.
    ASSERT_TRUE(parsed) << name;
    EXPECT_EQ(parsed->code, key.code) << name;
    EXPECT_EQ(parsed->scan, key.scan) << name;
  }
  // Near misses: 256 is one past a byte, F0 and f13 lie on either side of F1 to F12, AA is neither
  // one letter nor a name, and escape is no alias of esc.
  for (const char* bad : {"", "256", "AA", "F0", "f13", "escape", "-1"})
    EXPECT_FALSE(KeyByName(bad)) << bad;
}

// Asks just for some error, whatever its wording. The last case shows that a word without dashes
// is refused, not ignored.
TEST(Options, RejectsBadCommandLines) {
  const std::vector<std::vector<std::string>> bad = {
      {"--nope"},
      {"--trace"},
      {"--speed", "0"},
      {"--speed", "fast"},
      {"--scale", "0"},
      {"--scale", "2x"},
      {"--keys", "10"},
      {"--keys", "x:esc"},
      {"--keys", "1:zz"},
      {"--snapshot-at", "1,,2"},
      {"--snapshot-at", "-5"},
      {"headless"},
  };
  for (const auto& args : bad) {
    // Some cases have one argument, so the second is read for the failure message after a size
    // check.
    EXPECT_NE(ParseOptions(args).error, "") << args[0] << " " << (args.size() > 1 ? args[1] : "");
  }
}

// Three spellings lead to milliseconds: a plain count, m:ss with an optional fraction, and a
// chapter name. 3:19.176 is 3 * 60000 + 19176 = 199176.
TEST(Options, StartAndEndTakeShowTimesWithinTheShow) {
  const auto r = ParseOptions({"--start", "day0", "--end=3:19.176", "--headless"});
  ASSERT_EQ(r.error, "");
  EXPECT_EQ(r.options.start_ms, 21090u);
  EXPECT_EQ(r.options.end_ms, 199176u);
  // The fraction is a decimal one: .5 means 500 ms, not 5, so 60000 + 23000 + 500 = 83500.
  EXPECT_EQ(ParseOptions({"--start", "1:23.5", "--record", "x.mkv"}).options.start_ms, 83500u);
  // The shortest span at the very end. A start must lie before 255725, the show's length, while an
  // end may equal it.
  EXPECT_EQ(ParseOptions({"--start", "255724", "--end", "255725"}).error, "");
  const struct {
    std::vector<std::string> args;
    std::string error;
  } bad[] = {
      {{"--start"}, "--start needs a value"},
      {{"--start", "1:60"},
       "--start: not a show time (ms, m:ss, m:ss.mmm or a chapter name): 1:60"},
      {{"--end", "Day\t0"},
       "--end: not a show time (ms, m:ss, m:ss.mmm or a chapter name): Day\\t0"},
      {{"--start", "255725"}, "--start must be a show time from 0:00.000 to 4:15.724: 255725"},
      {{"--end", "0"}, "--end must be a show time from 0:00.001 to 4:15.725: 0"},
      {{"--start", "day1", "--end", "day0"}, "--end must come after --start"},
      {{"--start", "100", "--end", "100"}, "--end must come after --start"},
      {{"--start", "5"}, ""},
  };
  // Equal start and end are refused like reversed ones, since the span between them would be
  // empty. The last row has no error: a start needs no end and no other option.
  for (const auto& c : bad) {
    EXPECT_EQ(ParseOptions(c.args).error, c.error) << c.args[0];
  }
  // The page names them t and end, as a link to a moment is written, with the same errors.
  const ParsedOptions linked = ParseAddress("?t=day0&end=1%3A00");
  // %3A is decoded to a colon before the time is read, so the end is 1:00, or 60000 ms.
  ASSERT_EQ(linked.error, "");
  EXPECT_EQ(linked.options.start_ms, 21090u);
  EXPECT_EQ(linked.options.end_ms, 60000u);
  EXPECT_EQ(ParseAddress("?t=1:23.5").options.start_ms, 83500u);
  // The message says --start although the address said t, because the short name is translated
  // before parsing.
  EXPECT_EQ(ParseAddress("?t=1:60").error,
            "--start: not a show time (ms, m:ss, m:ss.mmm or a chapter name): 1:60");
  EXPECT_EQ(ParseAddress("?t=day1&end=day0").error, "--end must come after --start");
  EXPECT_TRUE(ParseAddress("?reduce-flashes").options.reduce_flashes);
  EXPECT_EQ(ParseAddress("?flash-report").error, "--flash-report is not an option of the page");
}

TEST(Options, ChaptersPrintsTheTableWithLengths) {
  const std::string table = ChapterTable(ShowChapters());
  EXPECT_EQ(table.substr(0, table.find('\n')), "titles       0:00.000   0:21.090  Titles");
  // The line breaks on both sides pin the whole row, so extra text before or after it fails. Start
  // and length add up to the show's end: 199176 + 56549 = 255725.
  EXPECT_NE(table.find("\ngreetings    3:19.176   0:56.549  Greetings\n"), std::string::npos)
      << table;
  EXPECT_TRUE(ParseOptions({"--chapters"}).options.chapters);
}

// An option that takes a value, last on the line: the message says the value is missing, not
// that it is malformed, whatever its kind.
TEST(Options, AMissingValueIsNamedAsMissing) {
  // Counts the options that take a value. Without it the test would pass with nothing checked if
  // the table were empty or its kinds were wrong.
  int kinds_seen = 0;
  for (const OptionSpec& option : OptionTable()) {
    if (option.kind == ValueKind::kNone) continue;
    ++kinds_seen;
    const std::string name(option.name);
    EXPECT_EQ(ParseOptions({name}).error, name + " needs a value");
    // Repeated behind a valid option, so that being last is what counts, not being alone.
    EXPECT_EQ(ParseOptions({"--fullscreen", name}).error, name + " needs a value");
  }
  EXPECT_GE(kinds_seen, 8);
}

// Both bounds are accepted, and exponents are allowed: 1e-2 and 1e4 are the bounds themselves. At
// 1e-12 one second of show would last 1e21 ns, while a signed 64-bit count ends near 9.2e18.
TEST(Options, SpeedIsBoundedToAHundredthAndTenThousand) {
  // Far below a hundredth, a second of show is more than a 64-bit count of nanoseconds.
  for (const char* good : {"0.01", "1e-2", "1", "2.5", "10000", "1e4"}) {
    const auto r = ParseOptions({"--speed", good});
    EXPECT_EQ(r.error, "") << good;
    // The expected value comes from strtod on the same text, which reads the point as the decimal
    // sign under the default C locale.
    EXPECT_DOUBLE_EQ(r.options.window.speed, std::strtod(good, nullptr)) << good;
  }
  // Several of these get past a bare strtod: it skips leading blanks, reads 0x10 as 16 and stops
  // quietly at the comma in 1,5. nan is false in every ordered comparison, so a check for "too
  // small or too large" would let it in. 1e400 overflows to infinity, and 1e-400 underflows to
  // zero.
  for (const char* bad : {"1e-12", "0.0099", "0", "-0", "-1", "10000.001", "1e400", "1e-400", "nan",
                          "inf", "", " 1", "1 ", "0x10", "1,5"}) {
    // An empty value was still given, so it gets the range message with nothing after the colon,
    // not "needs a value".
    EXPECT_EQ(ParseOptions({"--speed", bad}).error,
              std::string("--speed must be a number from 0.01 to 10000: ") + bad)
        << bad;
  }
}

// A backslash is doubled so that a typed \n can't be confused with an escaped line break. Control
// characters without a short form become \x and two hex digits. Nothing is trimmed first:
// --headless with a carriage return is an unknown option.
TEST(Options, ErrorsShowWhatWasTypedWithControlCharactersEscaped) {
  const std::pair<std::vector<std::string>, const char*> cases[] = {
      {{"--x\ny"}, "unknown option --x\\ny"},
      {{"--headless\r"}, "unknown option --headless\\r"},
      {{"a\\b"}, "unknown option a\\\\b"},
      {{std::string("\x01\x7f\x1b[2J", 6)}, "unknown option \\x01\\x7f\\x1b[2J"},
      {{"--speed", "1\n"}, "--speed must be a number from 0.01 to 10000: 1\\n"},
      {{"--snapshot-at", "5,\t"}, "--snapshot-at: not a show time in ms: \\t"},
      {{"--keys", "10\n:esc"}, "--keys: expected T:KEY, got 10\\n:esc"},
      {{"--keys", "10:e\nsc"}, "--keys: unknown key e\\nsc"},
      {{"--fit", "ü"}, "--fit must be integer or fill"},
      {{"ü"}, "unknown option ü"},  // text that prints is kept as it is
  };
  // In the list options the message quotes the failing part alone: for "5,\t" that is the tab,
  // without the 5.
  for (const auto& [args, error] : cases) EXPECT_EQ(ParseOptions(args).error, error) << error;
}

// The page's address ?a=b&c is the command line --a=b --c: one parser, the same refusals and the
// same messages.
TEST(Options, ThePagesAddressIsTheCommandLine) {
  const struct {
    std::vector<std::string> args;
    // The leading question mark is optional, + stands for a blank, and %65 is decoded to e. %zz is
    // no valid escape and stays as typed. An empty part between two & is skipped, and headless=
    // with nothing after it counts as having no value.
    const char* address;
    const char* error;  // empty: accepted
  } cases[] = {
      {{"--speed", "0x10"}, "?speed=0x10", "--speed must be a number from 0.01 to 10000: 0x10"},
      {{"--speed", "1 "}, "?speed=1+", "--speed must be a number from 0.01 to 10000: 1 "},
      {{"--speed"}, "?speed", "--speed needs a value"},
      {{"--headless", "--speed", "2"},
       "?headless&speed=2",
       "--speed goes with the window, not with --headless or --record"},
      {{"--keys", "10:zz"}, "keys=10:zz", "--keys: unknown key zz"},
      {{"--keys", "10:e\nsc"}, "?keys=10:e%0Asc", "--keys: unknown key e\\nsc"},
      {{"--keys", "10"}, "?keys=10", "--keys: expected T:KEY, got 10"},
      {{"--snapshot-at", "5,x"}, "?snapshot-at=5,x", "--snapshot-at: not a show time in ms: x"},
      {{"--nope"}, "?nope=1", "unknown option --nope"},
      {{"--headless=yes"}, "?headless=yes", "--headless takes no value: --headless=yes"},
      {{"--headless", "--keys", "10:esc,20:f1", "--snapshot-at", "5,0"},
       "?headless&keys=10%3Aesc,20:f1&&snapshot-at=5,0",
       ""},
      {{"--keys", "30:%zz"}, "?keys=30:%zz", "--keys: unknown key %zz"},  // not an escape
      {{"--speed", "2.5", "--keys=30:esc"}, "speed=2.5&keys=30:%65sc", ""},
      {{"--headless"}, "?headless=", ""},
  };
  for (const auto& c : cases) {
    const ParsedOptions command_line = ParseOptions(c.args);
    const ParsedOptions page = ParseAddress(c.address);
    EXPECT_EQ(command_line.error, c.error) << c.address;
    EXPECT_EQ(page.error, c.error) << c.address;
    // After a refusal the messages are all that is compared; the options are compared when both
    // sides were accepted.
    if (*c.error != '\0') continue;
    // The fields compared are those that the accepted cases set; a new accepted case with another
    // option needs its own line here.
    const Options &a = command_line.options, &b = page.options;
    EXPECT_EQ(a.headless, b.headless) << c.address;
    EXPECT_DOUBLE_EQ(a.window.speed, b.window.speed) << c.address;
    EXPECT_EQ(a.snapshot_at, b.snapshot_at) << c.address;
    // Asserted so that the loop can't index past the end of the shorter list.
    ASSERT_EQ(a.keys.size(), b.keys.size()) << c.address;
    for (std::size_t i = 0; i < a.keys.size(); ++i) {
      EXPECT_EQ(a.keys[i].t_ms, b.keys[i].t_ms) << c.address;
      EXPECT_EQ(a.keys[i].key.code, b.keys[i].key.code) << c.address;
      EXPECT_EQ(a.keys[i].key.scan, b.keys[i].key.scan) << c.address;
    }
  }
}

// Options known to the command line are refused here by name, unlike an unknown one. trace differs
// between the two: the command line demands a path, the page refuses one.
TEST(Options, ThePageTakesItsOwnOptionsOnly) {
  const std::pair<const char*, const char*> refused[] = {
      {"?scale=3", "--scale is not an option of the page"},
      {"?speed=2&fullscreen", "--fullscreen is not an option of the page"},
      {"?record=x.mkv", "--record is not an option of the page"},
      {"?snapshot-dir=s", "--snapshot-dir is not an option of the page"},
      {"?help", "--help is not an option of the page"},
      {"?trace=t.tsv", "--trace takes no value in the page's address: t.tsv"},
  };
  for (const auto& [address, error] : refused) EXPECT_EQ(ParseAddress(address).error, error);
  EXPECT_EQ(ParseAddress("?display=frame").options.display, DisplayRule::kFrame);
  // The page keeps the trace in its own file, which it offers for download.
  const ParsedOptions traced = ParseAddress("?headless&trace");
  ASSERT_EQ(traced.error, "");
  EXPECT_EQ(traced.options.trace_path, "/trace.tsv");
  // An empty address is a valid one with no options, like an empty command line.
  EXPECT_EQ(ParseAddress("").error, "");
}

// --record turns headless on without being asked; the empty command line below shows that it is
// off otherwise.
TEST(Options, RecordingIsHeadlessWithItsDefaultsAndItsOwnOptions) {
  const auto plain = ParseOptions({"--record", "show.mp4"});
  ASSERT_EQ(plain.error, "");
  EXPECT_TRUE(plain.options.headless);
  EXPECT_EQ(plain.options.record.path, "show.mp4");
  EXPECT_EQ(plain.options.record.fps, 60);
  EXPECT_EQ(plain.options.record.scale, 2);
  EXPECT_FALSE(plain.options.record.lossless);

  // --record comes last here, so the options that depend on it can't be judged while they are
  // being read.
  const auto tuned =
      ParseOptions({"--lossless", "--fps", "240", "--record-scale", "1", "--record", "show.mkv"});
  ASSERT_EQ(tuned.error, "");
  EXPECT_EQ(tuned.options.record.fps, 240);
  EXPECT_EQ(tuned.options.record.scale, 1);
  EXPECT_TRUE(tuned.options.record.lossless);
  EXPECT_FALSE(ParseOptions({}).options.headless);

  // Two reasons are mixed: --fps 30, --lossless and --record-scale 3 fail for want of --record,
  // while the rows with a.mp4 have it and fail on their value. 241 is one past the 240 accepted
  // above.
  const std::vector<std::vector<std::string>> bad = {
      {"--record"},
      {"--record", ""},
      {"--fps", "30"},
      {"--lossless"},
      {"--record-scale", "3"},
      {"--record", "a.mp4", "--fps", "0"},
      {"--record", "a.mp4", "--fps", "241"},
      {"--record", "a.mp4", "--record-scale", "9"},
      {"--record", "a.mp4", "--record-scale", "0"},
  };
  for (const auto& args : bad) EXPECT_NE(ParseOptions(args).error, "") << args.back();
}

}  // namespace
}  // namespace tarvel
