// The text screen on a real terminal (a pty made by script(1)): graphics closing clears it by
// scrolling the old lines into the terminal's scrollback, never by erasing them, so a warning
// printed before (no music, no audio device) can still be read.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/support/test_support.h"

namespace tarvel::testing {
namespace {

TEST(TerminalTest, TheClearScrollsTheOldLinesUpThenWritesTheTextAtItsPlace) {
  if (std::system("command -v script >/dev/null 2>&1") != 0) GTEST_SKIP() << "no script(1)";
  const ScratchDir dir;
  // No tune in the folder: the warning about it is one of the lines that must survive.
  const std::string command = "cd '" + dir.path() + "' && script -qfec '" + ShowBinary() +
                              " --headless' /dev/null </dev/null >pty.txt 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const std::string out = Slurp(dir / "pty.txt");
  const std::size_t warning = out.find("tarvel: music msx2.s3m:");
  const std::size_t bye = out.find("Bye, bye !");
  ASSERT_NE(warning, std::string::npos) << out;
  ASSERT_NE(bye, std::string::npos) << out;
  EXPECT_EQ(out.find("\x1b[2J"), std::string::npos) << "the screen was erased";
  EXPECT_EQ(out.find("\x1b[3J"), std::string::npos) << "the scrollback was erased";
  // Between them: to the bottom row, a line feed per row, then home.
  const std::size_t bottom = out.find(";1H", warning);
  ASSERT_NE(bottom, std::string::npos) << out;
  const std::size_t start = out.rfind("\x1b[", bottom);
  const int rows = std::atoi(out.substr(start + 2, bottom - start - 2).c_str());
  EXPECT_GE(rows, 1);
  const std::size_t home = out.find("\x1b[H", bottom);
  ASSERT_NE(home, std::string::npos);
  EXPECT_LT(home, bye);
  int feeds = 0;
  for (std::size_t i = bottom; i < home; ++i) feeds += out[i] == '\n';
  EXPECT_EQ(feeds, rows);
}

}  // namespace
}  // namespace tarvel::testing
