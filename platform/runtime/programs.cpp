// Splitting a command line the way the show's programs read theirs.
#include "platform/runtime/programs.h"

namespace tarvel {

std::vector<std::string> SplitCommandLine(std::string_view cmdline) {
  std::vector<std::string> args;
  std::size_t i = 0;
  while (i < cmdline.size()) {
    while (i < cmdline.size() && cmdline[i] == ' ') ++i;
    std::size_t j = i;
    while (j < cmdline.size() && cmdline[j] != ' ') ++j;
    if (j > i) args.emplace_back(cmdline.substr(i, j - i));
    i = j;
  }
  return args;
}

}  // namespace tarvel
