// An XDG base folder from its variable or its default under $HOME.
#include "platform/runtime/xdg_folder.h"

#include <cstdlib>

namespace tarvel {

std::string XdgBaseFolder(const char* variable, const char* under_home) {
  const char* value = std::getenv(variable);
  if (value != nullptr && *value != '\0') return value;
  const char* home = std::getenv("HOME");
  if (home != nullptr && *home != '\0') return std::string(home) + "/" + under_home;
  return {};
}

}  // namespace tarvel
