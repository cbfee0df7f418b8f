// Known folders through the shell: FOLDERID_RoamingAppData is %APPDATA%, FOLDERID_Pictures the
// Pictures folder as the user's library has it (it may have been moved off the profile).
#include "record/windows/known_folders.h"

#include <shlobj.h>

#include "record/windows/wide_names.h"

namespace tarvel {
namespace {

std::string KnownFolder(REFKNOWNFOLDERID id) {
  PWSTR path = nullptr;
  std::string folder;
  if (::SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &path) == S_OK) folder = Utf8(path);
  ::CoTaskMemFree(path);
  return folder;
}

}  // namespace

std::string RoamingAppDataFolder() {
  return KnownFolder(FOLDERID_RoamingAppData);
}

std::string PicturesKnownFolder() {
  return KnownFolder(FOLDERID_Pictures);
}

}  // namespace tarvel
