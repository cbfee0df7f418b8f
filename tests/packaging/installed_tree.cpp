// An installed tree seen from outside: it holds exactly the files of the layout, the desktop
// entry and the metainfo name what is installed, every icon has its folder's size, and the
// program runs from there with nothing in the current folder. Run once per tree: the prefix of
// `cmake --install` and the /usr of the extracted Debian package (TARVEL_TREE=installed or
// packaged), each with its own layout.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/spawn.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using tarvel::testing::Ran;
using tarvel::testing::SpawnAndWait;

std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

std::set<std::string> Split(const std::string& list) {
  std::set<std::string> items;
  std::istringstream in(list);
  std::string item;
  while (std::getline(in, item, ',')) items.insert(item);
  return items;
}

class Tree : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tree = std::getenv("TARVEL_TREE");
    ASSERT_NE(tree, nullptr) << "TARVEL_TREE names the tree: installed or packaged";
    const std::string layout =
        std::string(tree) == "packaged" ? TARVEL_PACKAGED_TREE : TARVEL_INSTALLED_TREE;
    const std::size_t bar = layout.find('|'), second = layout.find('|', bar + 1);
    prefix_ = layout.substr(0, bar);
    program_ = layout.substr(bar + 1, second - bar - 1);
    files_ = layout.substr(second + 1);
    ASSERT_TRUE(fs::is_directory(prefix_)) << prefix_;
    char pattern[] = "/tmp/tarvel-installed-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    cwd_ = pattern;
  }
  void TearDown() override {
    std::error_code ignored;
    if (!cwd_.empty()) fs::remove_all(cwd_, ignored);
  }

  // The installed program with these arguments, in an empty current folder.
  Ran RunInstalled(const std::vector<std::string>& args) const {
    std::vector<std::string> argv{(prefix_ / program_).string()};
    argv.insert(argv.end(), args.begin(), args.end());
    const fs::path out = cwd_ / ".out", err = cwd_ / ".err";
    Ran r = SpawnAndWait(argv, cwd_.string(), out.string(), err.string());
    fs::remove(out);
    fs::remove(err);
    return r;
  }

  fs::path prefix_;
  std::string program_;  // relative to the prefix
  std::string files_;    // all of the tree's, relative to the prefix, comma-separated
  fs::path cwd_;
};

TEST_F(Tree, HoldsExactlyTheFilesOfTheLayout) {
  const std::set<std::string> expected = Split(files_);
  std::set<std::string> found;
  for (const auto& e : fs::recursive_directory_iterator(prefix_)) {
    if (!e.is_directory()) found.insert(fs::relative(e.path(), prefix_).string());
  }
  for (const std::string& f : expected) EXPECT_TRUE(found.count(f)) << "missing: " << f;
  for (const std::string& f : found) EXPECT_TRUE(expected.count(f)) << "not in the layout: " << f;
  const fs::perms exec = fs::status(prefix_ / program_).permissions();
  EXPECT_NE(exec & fs::perms::others_exec, fs::perms::none) << program_ << " is not executable";
}

// The theme finds an icon by its folder; a picture of another size there shows blurred.
TEST_F(Tree, EachIconIsAPngOfItsFoldersSize) {
  for (const int n : {16, 22, 24, 32, 48, 64, 128, 256, 512}) {
    const std::string size = std::to_string(n) + "x" + std::to_string(n);
    const std::string png = Slurp(prefix_ / "share/icons/hicolor" / size / "apps/tarvel.png");
    ASSERT_GE(png.size(), 33u) << size;
    EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8)) << size;
    EXPECT_EQ(png.substr(12, 4), "IHDR") << size;
    const auto be32 = [&](std::size_t at) {
      std::uint32_t v = 0;
      for (std::size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<unsigned char>(png[at + i]);
      return v;
    };
    EXPECT_EQ(be32(16), static_cast<std::uint32_t>(n)) << size << " width";
    EXPECT_EQ(be32(20), static_cast<std::uint32_t>(n)) << size << " height";
    EXPECT_EQ(png[25], 6) << size << " is not RGBA";
  }
}

// What the desktop runs, shows and matches windows by is what is installed; the software centre
// finds the desktop entry through the metainfo.
TEST_F(Tree, DesktopEntryAndMetainfoNameWhatIsInstalled) {
  const std::string entry = Slurp(prefix_ / "share/applications/tarvel.desktop");
  EXPECT_NE(entry.find("\nExec=tarvel\n"), std::string::npos) << "Exec is not tarvel";
  EXPECT_NE(entry.find("\nIcon=tarvel\n"), std::string::npos) << "Icon is not tarvel.png";
  // SDL names the window's class after the program.
  EXPECT_NE(entry.find("\nStartupWMClass=tarvel\n"), std::string::npos);
  const std::string metainfo =
      Slurp(prefix_ / "share/metainfo/io.github.tarvel.Tarvel.metainfo.xml");
  EXPECT_NE(metainfo.find("<id>io.github.tarvel.Tarvel</id>"), std::string::npos);
  EXPECT_NE(metainfo.find("<launchable type=\"desktop-id\">tarvel.desktop</launchable>"),
            std::string::npos);
  EXPECT_NE(metainfo.find("<binary>tarvel</binary>"), std::string::npos);
  EXPECT_NE(metainfo.find("<release version=\"" TARVEL_VERSION "\""), std::string::npos)
      << "the metainfo's release is not the project's version";
}

TEST_F(Tree, RunsTheWholeShowHeadlessFromAnEmptyFolder) {
  const Ran r = RunInstalled({"--headless"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("Bye, bye !"), std::string::npos) << r.out;
  EXPECT_TRUE(fs::is_empty(cwd_)) << "the run left files in the current folder";
}

TEST_F(Tree, PlaysTheInstalledDefaultTuneWithoutOneInTheCurrentFolder) {
  const Ran r = RunInstalled({"--headless"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.err.find("playing without music"), std::string::npos) << r.err;
}

TEST_F(Tree, RecordsWithTheInstalledVideoModule) {
  const Ran r = RunInstalled({"--record", "x.mkv", "--keys", "3000:esc"});
  // ESC read at a checkpoint ends the show with 1; a recording that can't start ends with 2.
  EXPECT_EQ(r.code, 1) << r.err;
  const std::string video = Slurp(cwd_ / "x.mkv");
  ASSERT_GE(video.size(), 4u) << "no recording";
  EXPECT_EQ(video.substr(0, 4), "\x1a\x45\xdf\xa3") << "not a Matroska file";
}

}  // namespace
