// The program's folder from its own module's file name. What it ships (the default tune, the
// video module) sits beside tarvel.exe, so that folder is also the one data folder.
#include "machines/posix/program_folder.h"

#include <windows.h>

#include "machines/windows/utf8.h"

namespace tarvel {

std::string ProgramFolder() {
  std::wstring buf(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = ::GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
    if (n == 0) return {};
    if (n < buf.size()) {
      buf.resize(n);
      break;
    }
    buf.resize(buf.size() * 2);  // cut short: a long path (\\?\ names pass MAX_PATH)
  }
  const std::string exe = Narrow(buf);
  const std::size_t slash = exe.find_last_of("\\/");
  return slash == std::string::npos ? std::string() : exe.substr(0, slash + 1);
}

std::vector<std::string> DataFolders() {
  std::vector<std::string> folders;
  if (std::string exe = ProgramFolder(); !exe.empty()) folders.push_back(std::move(exe));
  return folders;
}

}  // namespace tarvel
