// The folders the default tune is looked for in, as messages name them: plain absolute paths,
// the first beside the program's own folder.
#include "machines/posix/program_folder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace tarvel {
namespace {

namespace fs = std::filesystem;

TEST(ProgramFolder, TheDataFoldersArePlainAbsolutePaths) {
  const std::string program = ProgramFolder();
  ASSERT_FALSE(program.empty());
  const std::vector<std::string> folders = DataFolders();
  ASSERT_FALSE(folders.empty());
  // The tests' own folder is build/tests/: its share/ is build/share/tarvel/.
  EXPECT_EQ(folders.front(),
            (fs::path(program).parent_path().parent_path() / "share/tarvel/").string());
  for (const std::string& folder : folders) {
    EXPECT_EQ(folder.front(), '/') << folder;
    EXPECT_EQ(fs::path(folder).lexically_normal().string(), folder) << folder;
  }
}

}  // namespace
}  // namespace tarvel
