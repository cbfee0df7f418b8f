// Saving the picture shown, for the window's PrintScreen.
#include "record/screenshot.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "platform/runtime/printable.h"
#include "platform/runtime/xdg_folder.h"
#include "record/png_writer.h"
#ifdef _WIN32
#include "record/windows/known_folders.h"
#endif

namespace tarvel {
namespace {

// Finds a folder for a screenshot and writes the given picture there. PicturesFolder takes one
// candidate from the system or the user's configuration and keeps it only if it is an existing
// directory; otherwise it returns an empty string, which makes SaveScreenshot's path relative to
// the current folder. The outcome goes to standard error and not to the caller.
bool IsFolder(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

#ifndef _WIN32
// XDG_PICTURES_DIR="$HOME/Pictures" from user-dirs.dirs: only $HOME is expanded, as there.
std::string FromUserDirs() {
  const std::string config = XdgBaseFolder("XDG_CONFIG_HOME", ".config");
  if (config.empty()) return {};
  const char* home = std::getenv("HOME");
  std::ifstream in(config + "/user-dirs.dirs");
  std::string line;
  const std::string key = "XDG_PICTURES_DIR=\"";
  while (std::getline(in, line)) {
    if (line.rfind(key, 0) != 0 || line.back() != '"') continue;
    // Takes what stands between the quotes: for the 33 characters of
    // XDG_PICTURES_DIR="$HOME/Pictures" the key is 18 long, so 14 are kept. Dropping the 5 of
    // $HOME then leaves /Pictures to follow the home folder.
    std::string value = line.substr(key.size(), line.size() - key.size() - 1);
    if (value.rfind("$HOME", 0) == 0)
      value = std::string(home != nullptr ? home : "") + value.substr(5);
    return value;
  }
  return {};
}
#endif

}  // namespace

std::string PicturesFolder() {
#ifdef _WIN32
  std::string folder = PicturesKnownFolder();
#else
  const char* env = std::getenv("XDG_PICTURES_DIR");
  // A variable that is set but empty still counts as set: user-dirs.dirs is not read, and IsFolder
  // turns the empty path down.
  std::string folder = env != nullptr ? env : FromUserDirs();
#endif
  if (!IsFolder(folder)) return {};
  // back() needs a non-empty string, which IsFolder has just made sure of.
  if (folder.back() != '/') folder += '/';
  return folder;
}

void SaveScreenshot(const std::uint8_t* picture, std::uint64_t show_ms) {
  const std::string path = PicturesFolder() + "tarvel-" + std::to_string(show_ms) + ".png";
  std::string why;
  if (WritePicturePng(path, picture, PaletteWithoutBackground(), why)) {
    std::fprintf(stderr, "tarvel: saved the picture shown at %llu ms as %s\n",
                 static_cast<unsigned long long>(show_ms), Printable(path).c_str());
  } else {
    std::fprintf(stderr, "tarvel: cannot save the picture shown as %s: %s\n",
                 Printable(path).c_str(), why.c_str());
  }
  std::fflush(stderr);
}

}  // namespace tarvel
