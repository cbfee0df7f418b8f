// The settings file: found by the XDG rule, read back as written, and a broken one named in one
// line and left out.
#include "record/settings_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "tests/support/test_support.h"

namespace tarvel {
namespace {

TEST(SettingsFile, IsWrittenWholeIntoAFolderOfItsOwnAndReadBack) {
  const testing::ScratchDir scratch;
  setenv("XDG_CONFIG_HOME", (scratch.path() + "/config").c_str(), 1);
  const std::string path = SettingsPath();
  unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(path, scratch.path() + "/config/tarvel/settings");
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(LoadSettings(path), PlayerSettings{});  // none yet: not a word
  const PlayerSettings s{
      .volume = 40, .muted = true, .window = WindowPlace{10, 20, 640, 480, false}};
  StoreSettings(path, s);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(LoadSettings(path), s);
  // Nothing else beside it: the temporary was renamed into place.
  std::size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(scratch.path() + "/config/tarvel")) {
    EXPECT_EQ(entry.path().filename(), "settings");
    ++files;
  }
  EXPECT_EQ(files, 1u);
}

TEST(SettingsFile, ABrokenOrUnreadableOneIsNamedInOneLineAndTheDefaultsTaken) {
  const testing::ScratchDir scratch;
  const std::string path = scratch.path() + "/settings";
  struct Case {
    const char* what;
    std::string text;
    bool folder;
    const char* says;
  };
  const Case cases[] = {
      {"broken", "volume=loud\n", false, "line 1 is not a setting"},
      {"too large", std::string(5000, '#'), false, "too large"},
      {"a folder", "", true, "not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(path);
    if (c.folder) {
      std::filesystem::create_directory(path);
    } else {
      std::ofstream(path) << c.text;
    }
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(LoadSettings(path), PlayerSettings{});
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "tarvel: " + path + ": " + c.says + "; the settings are not taken\n");
  }
}

}  // namespace
}  // namespace tarvel
