// The one table of options: each option's name, the kind and bounds of its value, the machines
// that take it, its lines of --help, and where its value goes. The command line, the page's
// address, --help and the man page's list (through tarvel_option_table) all come from it.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/options.h"

namespace tarvel {

enum class ValueKind {
  kNone,       // a switch
  kNumber,     // a decimal number from min to max
  kWhole,      // a whole number from min to max
  kChoice,     // one of the words of value_name, "integer|fill"
  kFile,       // a file name, not empty
  kFolder,     // a folder name, not empty
  kShowTimes,  // show times in ms, separated by commas
  kShowTime,   // one show time from min to max ms: ms, m:ss, m:ss.mmm or a chapter's name
  kKeys,       // T:KEY items, separated by commas
};

// The machines that take an option: with which it may be given.
enum Takers : unsigned {
  kWindow = 1,
  kHeadless = 2,
  kRecording = 4,
  kPage = 8,     // the page's machine, live or headless
  kReport = 16,  // --flash-report
  kNative = kWindow | kHeadless | kRecording,
  kEvery = kNative | kPage,
};

// A value as its kind reads it.
struct OptionValue {
  double number = 0;
  int whole = 0;
  std::size_t choice = 0;  // the index of the word chosen
  std::string text;
  std::vector<std::uint64_t> times;  // kShowTimes; kShowTime's one
  std::vector<ScheduledKey> keys;
};

struct OptionSpec {
  std::string_view name;  // with its dashes
  ValueKind kind;
  std::string_view value_name;  // as --help shows it
  double min;
  double max;
  unsigned takers;
  std::string_view help;  // its lines of --help, '\n' between
  void (*apply)(Options& options, const OptionValue& value);
  // In the page's address, the value given for the option named alone (the page's own file);
  // empty for the others.
  std::string_view page_value = {};
  // Its name in the page's address where that differs from the option's ("t" for --start), as
  // a link to a moment is written; empty for the others.
  std::string_view page_name = {};
};

std::span<const OptionSpec> OptionTable();
const OptionSpec* FindOption(std::string_view name);
// The option whose page name is name ("t": --start); null for none.
const OptionSpec* FindByPageName(std::string_view name);
// Whether every one of takers takes the option and none of not_by does.
bool TakenOnlyBy(const OptionSpec& option, unsigned takers, unsigned not_by);
// The options TakenOnlyBy names, as "--a, --b and --c".
std::string NamesTakenOnlyBy(unsigned takers, unsigned not_by);
// The option lines of --help.
std::string OptionHelp();

}  // namespace tarvel
