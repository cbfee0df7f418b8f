// Runtime services: the random generator, the key queue, the text screen, heap blocks, Exec.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <memory>

#include "machines/posix/run_program.h"
#include "tests/support/test_support.h"

namespace tarvel::testing {
namespace {

using RuntimeTest = HeadlessTest;

TEST_F(RuntimeTest, RandomFollowsTheUnseededGenerator) {
  // Vectors of seed := seed * 134775813 + 1 (mod 2^32), result (seed * n) >> 32, from seed 0.
  const std::pair<std::uint16_t, std::uint16_t> expected[] = {
      {100, 0}, {100, 3}, {100, 86}, {640, 129}, {480, 131}, {2, 1}, {1000, 318}, {65535, 10603}};
  // One generator state runs through the whole loop, so the rows must keep their order: the first
  // draw moves the seed to 1 and gives (1 * 100) >> 32 = 0, the second moves it to 134775814 and
  // gives 3.
  for (auto [n, value] : expected) EXPECT_EQ(Random(n), value) << "n=" << n;
}

TEST_F(RuntimeTest, DelayAdvancesShowTimeAndReportsEachNonZeroWait) {
  Delay(5);
  Delay(0);
  Delay(65535);
  // 5 + 65535 passes the 16-bit range, so a show time kept in 16 bits would read 4 here.
  EXPECT_EQ(run().show_time(), 65540u);
  ASSERT_EQ(recorder().delay_count(), 2u);
  // A wait is recorded with the show time it began at, not the one it ended at.
  EXPECT_EQ(recorder().delays[1].t_ms, 5u);
  EXPECT_EQ(recorder().delays[1].ms, 65535u);
}

TEST_F(RuntimeTest, ScheduledKeysArriveWhenShowTimeReachesThem) {
  run().ScheduleKey(100, KeyStroke{'a', 0});
  run().ScheduleKey(100, KeyStroke{0, 72});  // Up: two codes
  EXPECT_FALSE(KeyPressed());
  Delay(99);
  EXPECT_FALSE(KeyPressed());
  Delay(1);
  ASSERT_TRUE(KeyPressed());
  EXPECT_EQ(ReadKey(), 'a');
  EXPECT_EQ(ReadKey(), 0);
  // The second key's character is 0, so it takes two reads; its other code must count as a pressed
  // key in between.
  ASSERT_TRUE(KeyPressed());
  EXPECT_EQ(ReadKey(), 72);
  EXPECT_FALSE(KeyPressed());
}

// All twenty keys are due at once, so the queue overflows: 'a' to 'o' stay in order and the newest
// five are lost.
TEST_F(RuntimeTest, KeyQueueHoldsFifteenKeysAndDropsTheRest) {
  for (int i = 0; i < 20; ++i)
    run().ScheduleKey(0, KeyStroke{static_cast<std::uint8_t>('a' + i), 0});
  int read = 0;
  while (KeyPressed()) {
    EXPECT_EQ(ReadKey(), 'a' + read);
    ++read;
  }
  EXPECT_EQ(read, 15);
}

TEST_F(RuntimeTest, TextScreenComesOutAsPlainRows) {
  Write("before");
  run().console().Clear();
  GotoXY(3, 2);
  WriteLn("ESC ?  You are morons !!!");
  GotoXY(0, 5);   // off the screen: ignored
  GotoXY(81, 1);  // likewise
  // Columns and rows count from 1: the untouched first row gives the bare line feed, column 3 the
  // two spaces. Clear has dropped "before".
  EXPECT_EQ(ConsoleOutput(), "\n  ESC ?  You are morons !!!\n");
}

// The trace keeps one line per event whatever the text holds; the terminal gets the text itself.
TEST_F(RuntimeTest, TextEventsEscapeWhatWouldBreakTheTraceLine) {
  Write("a\tb\\c\rd\x01\x7f");
  WriteLn("e");
  const auto text = recorder().events_named("text");
  ASSERT_EQ(text.size(), 2u);
  // A backslash is doubled, so an escaped tab can't be mistaken for a typed backslash and t.
  EXPECT_EQ(text[0].arg, "a\\tb\\\\c\\rd\\x01\\x7f");
  EXPECT_EQ(text[1].arg, "e\\n");
}

TEST_F(RuntimeTest, GetMemKeepsTheTotal) {
  void* a = GetMem(5310);
  void* b = GetMem(490);
  EXPECT_NE(a, nullptr);
  EXPECT_NE(a, b);
  EXPECT_EQ(run().heap_used(), 5800u);
}

TEST_F(RuntimeTest, GetMemBeyondTheHeapEndsTheShow) {
  EXPECT_EQ(RunUntilHalt([] { GetMem(kHeapLimit + 1); }), 203);
}

TEST(CommandLineSplit, SplitsOnSpacesOnly) {
  // Leading spaces make no empty argument.
  EXPECT_EQ(SplitCommandLine(" msx2.s3m"), std::vector<std::string>{"msx2.s3m"});
  EXPECT_EQ(SplitCommandLine(""), std::vector<std::string>{});
  EXPECT_EQ(SplitCommandLine("  a  b;rm\t-rf  $HOME "),
            (std::vector<std::string>{"a", "b;rm\t-rf", "$HOME"}));
}

class ExecTest : public RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    ASSERT_FALSE(dir_.path().empty());
    here_ = std::make_unique<InDirectory>(dir_.path());
  }
  void TearDown() override {
    // The scratch folder is a member and outlives TearDown, so here_ is released while that folder
    // still exists.
    here_.reset();
    RuntimeTest::TearDown();
  }
  void WriteScript(const std::string& name, const std::string& body) {
    // The stream is a temporary and closes at the end of this statement; Linux refuses to run a
    // file still open for writing.
    std::ofstream(name) << "#!/bin/sh\n" << body;
    ::chmod(name.c_str(), 0755);
  }
  ScratchDir dir_;
  std::unique_ptr<InDirectory> here_;
};

TEST_F(ExecTest, RunsTheProgramHereWithLiteralArguments) {
  WriteScript("player.exe", "for a in \"$@\"; do echo \"[$a]\"; done > args.txt\n");
  EXPECT_EQ(Exec("player.exe", " msx2.s3m $(touch pwned) ;x"), 0);
  EXPECT_EQ(Slurp("args.txt"), "[msx2.s3m]\n[$(touch]\n[pwned)]\n[;x]\n");
  // A shell expanding the arguments would have created this file.
  EXPECT_NE(::access("pwned", F_OK), 0);
}

TEST_F(ExecTest, FailsQuietlyForMissingProgramsPathsAndFailures) {
  WriteScript("fails.exe", "exit 3\n");
  EXPECT_NE(Exec("missing.exe", ""), 0);
  EXPECT_NE(Exec("sh", "-c true"), 0);  // no search path
  EXPECT_NE(Exec("/bin/true", ""), 0);  // no directories
  // This one does start; its exit status of 3 alone makes the result non-zero.
  EXPECT_NE(Exec("fails.exe", ""), 0);
  EXPECT_EQ(ConsoleOutput(), "");
}

TEST_F(ExecTest, ReportsEachRunInTheTrace) {
  // Neither program exists in the scratch folder, yet each attempt leaves its event.
  Exec("cmodtsr.exe", " msx2.s3m");
  Exec("cmodtsr.exe", "");
  ASSERT_EQ(recorder().events.size(), 2u);
  EXPECT_EQ(recorder().events[0].arg, "cmodtsr.exe msx2.s3m");
  EXPECT_EQ(recorder().events[1].arg, "cmodtsr.exe");
}

}  // namespace
}  // namespace tarvel::testing
