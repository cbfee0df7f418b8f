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
  for (const OptionSpec& spec : OptionTable()) {
    std::string takers;
    for (const auto& t : kTakers) {
      if ((spec.takers & t.taker) == 0) continue;
      if (!takers.empty()) takers += ',';
      takers += t.name;
    }
    const std::string value = spec.value_name.empty() ? "-" : std::string(spec.value_name);
    const bool bounded = spec.kind == ValueKind::kNumber || spec.kind == ValueKind::kWhole;
    std::printf("%.*s\t%s\t%s\t", static_cast<int>(spec.name.size()), spec.name.data(),
                value.c_str(), takers.c_str());
    if (bounded) {
      std::printf("%g\t%g\n", spec.min, spec.max);
    } else {
      std::printf("-\t-\n");
    }
  }
  return 0;
}
