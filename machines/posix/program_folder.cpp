// The program's folder from /proc/self/exe, and the data folders by the XDG base directory rules.
#include "machines/posix/program_folder.h"

#include <limits.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "platform/runtime/xdg_folder.h"

namespace tarvel {
namespace {

void Add(std::vector<std::string>& folders, std::string folder) {
  if (folder.empty() || folder.front() != '/') return;  // relative entries are ignored
  if (folder.back() != '/') folder += '/';
  folder += "tarvel/";
  if (std::find(folders.begin(), folders.end(), folder) == folders.end()) folders.push_back(folder);
}

}  // namespace

std::string ProgramFolder() {
  char buf[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return {};
  const std::string exe(buf, static_cast<std::size_t>(n));
  const std::size_t slash = exe.rfind('/');
  return slash == std::string::npos ? std::string() : exe.substr(0, slash + 1);
}

std::vector<std::string> DataFolders() {
  std::vector<std::string> folders;
  // share/ beside the program's folder, named as a plain absolute path (/usr/share/tarvel/, not
  // /usr/bin/../share/tarvel/): messages name it. The folder is the resolved one of
  // /proc/self/exe, so its parent needs no lookup.
  if (const std::string exe = ProgramFolder(); !exe.empty()) {
    const std::size_t parent = exe.rfind('/', exe.size() >= 2 ? exe.size() - 2 : 0);
    folders.push_back(exe.substr(0, parent + 1) + "share/tarvel/");
  }
  Add(folders, XdgBaseFolder("XDG_DATA_HOME", ".local/share"));
  const char* dirs = std::getenv("XDG_DATA_DIRS");
  const std::string list = dirs != nullptr && *dirs != '\0' ? dirs : "/usr/local/share:/usr/share";
  std::size_t start = 0;
  while (start <= list.size()) {
    const std::size_t colon = std::min(list.find(':', start), list.size());
    Add(folders, list.substr(start, colon - start));
    start = colon + 1;
  }
  return folders;
}

}  // namespace tarvel
