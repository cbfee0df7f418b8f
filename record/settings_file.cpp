// Reading and writing the player's settings file. Depends on player/settings.h for the text,
// record/output_file.h for the write and the XDG base folder rule.
#include "record/settings_file.h"

#include <sys/stat.h>
#ifdef _WIN32
#include <direct.h>
#endif

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>

#include "platform/runtime/printable.h"
#include "platform/runtime/xdg_folder.h"
#include "record/output_file.h"
#ifdef _WIN32
#include "record/windows/known_folders.h"
#endif

namespace tarvel {
namespace {

// A folder made when missing; Windows' runtime takes no mode (its folders inherit their access).
void MakeFolder(const std::string& path, int mode) {
#ifdef _WIN32
  (void)mode;
  ::_mkdir(path.c_str());
#else
  ::mkdir(path.c_str(), static_cast<mode_t>(mode));
#endif
}

// Far more than the settings ever hold: a larger file is not ours.
constexpr std::streamsize kLargest = 4096;

void Complain(const std::string& path, const std::string& what) {
  std::fprintf(stderr, "tarvel: %s: %s; the settings are not taken\n", Printable(path).c_str(),
               what.c_str());
  std::fflush(stderr);
}

}  // namespace

std::string SettingsPath() {
#ifdef _WIN32
  // %APPDATA%\tarvel\settings, as Windows programs keep theirs.
  const std::string config = RoamingAppDataFolder();
#else
  const std::string config = XdgBaseFolder("XDG_CONFIG_HOME", ".config");
#endif
  return config.empty() ? std::string{} : config + "/tarvel/settings";
}

PlayerSettings LoadSettings(const std::string& path) {
  if (path.empty()) return {};
  struct stat st {};
  // None yet (or no folder for one, a home that is a file): the defaults, without a word.
  if (::stat(path.c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR)) return {};
  if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    Complain(path, "not a regular file");
    return {};
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    Complain(path, std::strerror(errno));
    return {};
  }
  std::string text(static_cast<std::size_t>(kLargest) + 1, '\0');
  in.read(text.data(), kLargest + 1);
  if (in.bad()) {
    Complain(path, "cannot be read");
    return {};
  }
  text.resize(static_cast<std::size_t>(in.gcount()));
  if (static_cast<std::streamsize>(text.size()) > kLargest) {
    Complain(path, "too large");
    return {};
  }
  std::string why;
  const std::optional<PlayerSettings> settings = ParseSettings(text, why);
  if (!settings) {
    Complain(path, why);
    return {};
  }
  return *settings;
}

void StoreSettings(const std::string& path, const PlayerSettings& settings) {
  if (path.empty()) return;
  const std::string folder = path.substr(0, path.rfind('/'));
  const std::string parent = folder.substr(0, folder.rfind('/'));
  // The config folder itself (~/.config) is the user's; ours in it is made when missing.
  MakeFolder(parent, 0700);
  MakeFolder(folder, 0777);
  std::string why;
  std::unique_ptr<OutputFile> file = OutputFile::Create(path, why);
  if (file) {
    file->Write(FormatSettings(settings));
    if (file->Commit(why)) return;
  }
  std::fprintf(stderr, "tarvel: cannot keep the settings in %s: %s\n", Printable(path).c_str(),
               why.c_str());
  std::fflush(stderr);
}

}  // namespace tarvel
