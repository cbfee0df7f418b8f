// Prints the table of options, one a line: the name, the value as --help shows it ("-" for
// none), the machines that take it and, for a number, its bounds ("-" for none), separated by
// tabs. Not installed: the build's checks hold
// the man page to it.
#include <cstdio>
#include <string>

#include "app/option_table.h"

int main() {
  using namespace tarvel;
  constexpr struct {
    unsigned taker;
    const char* name;
  } kTakers[] = {
      {kWindow, "window"}, {kHeadless, "headless"}, {kRecording, "recording"}, {kPage, "page"}};
  for (const OptionSpec& option : OptionTable()) {
    std::string takers;
    for (const auto& t : kTakers) {
      if ((option.takers & t.taker) == 0) continue;
      if (!takers.empty()) takers += ',';
      takers += t.name;
    }
    const std::string value = option.value_name.empty() ? "-" : std::string(option.value_name);
    const bool bounded = option.kind == ValueKind::kNumber || option.kind == ValueKind::kWhole;
    std::printf("%.*s\t%s\t%s\t", static_cast<int>(option.name.size()), option.name.data(),
                value.c_str(), takers.c_str());
    if (bounded) {
      std::printf("%g\t%g\n", option.min, option.max);
    } else {
      std::printf("-\t-\n");
    }
  }
  return 0;
}
