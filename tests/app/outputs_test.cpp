// The program's outputs (trace, snapshots, recording) seen from outside: every output path is
// checked before anything is made, each file is put in place only when it is complete, and one
// that can't be written says so in one line and ends the run with code 3, leaving no part of
// itself. And the messages that echo what was typed stay one line.
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "app/options.h"
#include "tests/support/spawn.h"
#include "tests/support/test_support.h"
#include "tests/support/trace_reader.h"

extern char** environ;

namespace tarvel::testing {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

class OutputsTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(dir_.empty() || capture_.path().empty()); }

  std::string Path(const std::string& name) const { return dir_ + "/" + name; }
  void Put(const std::string& name, const std::string& text) const {
    std::ofstream(Path(name), std::ios::binary) << text;
  }
  void WithMusic() const { fs::copy_file(DefaultTune(), Path("msx2.s3m")); }

  // Runs the show in the folder, without a shell. With file_blocks, no file it writes may grow
  // past that many 512-byte blocks, as on a full disk: the write fails (EFBIG) and the program
  // goes on.
  Ran Show(const std::vector<std::string>& args, int file_blocks = 0) const {
    std::vector<std::string> argv = {ShowBinary()};
    if (file_blocks > 0) {
      argv = {"/bin/sh", "-c",
              "trap '' XFSZ; ulimit -f " + std::to_string(file_blocks) + "; exec \"$0\" \"$@\"",
              ShowBinary()};
    }
    argv.insert(argv.end(), args.begin(), args.end());
    return SpawnAndWait(argv, dir_, capture_ / "out.txt", capture_ / "err.txt");
  }

  // Everything under the folder: each file's content, each link's target, each folder.
  std::map<std::string, std::string> Contents() const {
    std::map<std::string, std::string> all;
    for (const auto& e : fs::recursive_directory_iterator(dir_)) {
      const std::string name = e.path().lexically_relative(dir_);
      if (e.is_symlink()) {
        all[name] = "-> " + fs::read_symlink(e.path()).string();
      } else if (e.is_directory()) {
        all[name] = "folder";
      } else if (e.is_regular_file()) {
        const std::string content = Slurp(e.path());
        // A big file (the tune) by its size and hash, to keep failures readable.
        all[name] = content.size() <= 256 ? content
                                          : std::to_string(content.size()) + " bytes, hash " +
                                                std::to_string(std::hash<std::string>{}(content));
      } else {
        all[name] = "special";
      }
    }
    return all;
  }

  const ScratchDir scratch_;
  const ScratchDir capture_;  // the program's standard output and error, out of its way
  const std::string dir_ = scratch_.path();
};

TEST_F(OutputsTest, AStartRefusedForAnyOutputCreatesNothingAndChangesNothing) {
  Put("keep.mkv", "data\n");
  Put("keep.tsv", "old trace\n");
  fs::create_symlink("keep.mkv", Path("link.mkv"));
  fs::create_symlink("nodir/t.tsv", Path("nowhere.tsv"));
  fs::create_directory(Path("sub"));
  fs::create_directories(Path("snaps/at-100.png"));
  const std::map<std::string, std::string> before = Contents();
  struct Case {
    std::vector<std::string> args;
    std::string message;  // the one line on standard error
  };
  const Case cases[] = {
      {{"--record", "keep.mkv", "--trace", "nodir/t.tsv"},
       "tarvel: cannot write the trace nodir/t.tsv: No such file or directory"},
      {{"--record", "link.mkv", "--trace", "nodir/t.tsv"},
       "tarvel: cannot write the trace nodir/t.tsv: No such file or directory"},
      {{"--record", "keep.mkv", "--trace", "nowhere.tsv"},
       "tarvel: cannot write the trace nowhere.tsv: No such file or directory"},
      {{"--trace", "t1.tsv", "--snapshot-dir", "a/b/c"},
       "tarvel: cannot write snapshots in a/b/c: No such file or directory"},
      {{"--trace", "t1.tsv", "--snapshot-dir", "keep.tsv"},
       "tarvel: cannot write snapshots in keep.tsv: Not a directory"},
      {{"--snapshot-dir", "new", "--trace", "keep.mkv/t.tsv"},
       "tarvel: cannot write the trace keep.mkv/t.tsv: Not a directory"},
      {{"--trace", "keep.tsv", "--record", "sub"}, "tarvel: cannot record to sub: Is a directory"},
      {{"--trace", "keep.tsv", "--record", "new.avi"},
       "tarvel: cannot record to new.avi: unknown extension .avi (use .mkv, .mp4 or .webm)"},
      {{"--trace", "keep.tsv", "--snapshot-dir", "snaps", "--snapshot-at", "5,100"},
       "tarvel: cannot write the snapshot snaps/at-100.png: Is a directory"},
      {{"--record", "keep.mkv", "--trace", "link.mkv"},
       "tarvel: the trace link.mkv is the same file as the recording keep.mkv"},
      {{"--trace", "new", "--snapshot-dir", "new"},
       "tarvel: the snapshot folder new is the same file as the trace new"},
      {{"--trace", "01-PlayTitles.png", "--snapshot-dir", "."},
       "tarvel: the snapshot ./01-PlayTitles.png is the same file as the trace 01-PlayTitles.png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[1] + " " + c.args[3]);
    const Ran r = Show(c.args);
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.out, "");  // the show never started
    EXPECT_EQ(Lines(r.err), std::vector<std::string>{c.message});
    EXPECT_EQ(Contents(), before);
  }
}

TEST_F(OutputsTest, ExistingFilesAreReplacedWholeAtTheEndAndLinksToThemKept) {
  fs::create_directory(Path("sub"));
  Put("sub/real.tsv", "old trace\n");
  fs::create_symlink("sub/real.tsv", Path("link.tsv"));
  fs::create_directory(Path("snaps"));
  Put("snaps/at-100.png", "old picture\n");
  // The show runs this in place of the music player, at its start (and at its end): what it
  // sees of the trace is what anyone would see while the show runs.
  Put("cmodtsr.exe", "#!/bin/sh\ncat link.tsv >>seen.txt\n");
  fs::permissions(Path("cmodtsr.exe"), fs::perms::owner_all);

  const Ran r = Show({"--headless", "--trace", "link.tsv", "--snapshot-dir", "snaps",
                      "--snapshot-at", "100,100", "--keys", "3000:esc"});
  ASSERT_EQ(r.code, 1) << r.err;
  EXPECT_EQ(r.err, "");
  const std::string seen = Slurp(Path("seen.txt"));
  ASSERT_FALSE(seen.empty());
  for (const std::string& line : Lines(seen)) EXPECT_EQ(line, "old trace");

  EXPECT_EQ(fs::read_symlink(Path("link.tsv")), "sub/real.tsv");
  const std::vector<TraceLine> trace = ReadTrace(Path("sub/real.tsv"));
  ASSERT_FALSE(trace.empty());
  EXPECT_EQ(trace.back().event, "halt");
  // Nothing else was left: the temporaries became the files.
  std::vector<std::string> names;
  for (const auto& e : fs::recursive_directory_iterator(dir_)) {
    const std::string name = e.path().lexically_relative(dir_);
    EXPECT_NE(e.path().filename().string()[0], '.') << name;
    if (name.rfind("snaps/", 0) == 0) {
      EXPECT_EQ(Slurp(e.path()).substr(0, 4), "\x89PNG") << name;
    } else {
      names.push_back(name);
    }
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"cmodtsr.exe", "link.tsv", "seen.txt", "snaps", "sub",
                                             "sub/real.tsv"}));
  const mode_t mask = ::umask(022);
  ::umask(mask);
  for (const char* name : {"sub/real.tsv", "snaps/at-100.png"}) {
    struct stat st {};
    ASSERT_EQ(::stat(Path(name).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0666 & ~mask) << name;
  }
}

TEST_F(OutputsTest, AnOutputThatCannotBeWrittenSaysSoInOneLineLeavesNothingAndEndsWith3) {
  WithMusic();
  Put("keep.tsv", "old trace\n");
  Put("keep.mkv", "old video\n");
  fs::create_directory(Path("snaps"));
  fs::create_symlink("/dev/full", Path("snaps/03-PlayDay1.png"));
  struct Case {
    std::vector<std::string> args;
    int file_blocks;
    std::string message;
    std::size_t snapshots;  // written besides
  };
  const Case cases[] = {
      {{"--headless", "--trace", "/dev/full"},
       0,
       "tarvel: trace /dev/full failed: No space left on device",
       0},
      {{"--headless", "--trace", "keep.tsv"},
       64,
       "tarvel: trace keep.tsv failed: File too large",
       0},
      {{"--headless", "--trace", "t.tsv", "--snapshot-dir", "snaps"},
       0,
       "tarvel: snapshot snaps/03-PlayDay1.png failed: No space left on device",
       11},
      {{"--record", "keep.mkv", "--lossless"},
       2048,
       "tarvel: recording keep.mkv failed: writing failed: File too large",
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const std::map<std::string, std::string> before = Contents();
    const Ran r = Show(c.args, c.file_blocks);
    EXPECT_EQ(r.code, 3);
    EXPECT_EQ(Lines(r.err), std::vector<std::string>{c.message});
    // The show played to its end, and the other outputs were written whole.
    EXPECT_NE(r.out.find("Bye, bye !"), std::string::npos) << r.out;
    std::map<std::string, std::string> after = Contents();
    if (after.count("t.tsv") != 0) {
      EXPECT_EQ(ReadTrace(Path("t.tsv")).back().event, "halt");
      after.erase("t.tsv");
    }
    std::size_t snapshots = 0;
    for (const auto& [name, content] : Contents()) {
      if (before.count(name) == 0 && name.rfind("snaps/", 0) == 0 && name[6] != '.') {
        EXPECT_EQ(Slurp(Path(name)).substr(0, 4), "\x89PNG") << name;
        after.erase(name);
        fs::remove(Path(name));
        ++snapshots;
      }
    }
    EXPECT_EQ(snapshots, c.snapshots);
    // What was there before is untouched, and no part of the failed output is left.
    EXPECT_EQ(after, before);
    fs::remove(Path("t.tsv"));
  }
}

// The program's own text on standard output (the help, the version, the text screen the show
// writes) is an output like the files: a write that fails is one line and code 3, not success.
TEST_F(OutputsTest, TheProgramsOwnTextThatCannotBeWrittenSaysSoAndEndsWith3) {
  WithMusic();
  const std::pair<const char*, const char*> cases[] = {
      {"--help", "the help"}, {"--version", "the version"}, {"--headless", "the text screen"}};
  for (const auto& [option, what] : cases) {
    const Ran r =
        SpawnAndWait({"/bin/sh", "-c", "exec \"$0\" \"$1\" >/dev/full", ShowBinary(), option}, dir_,
                     capture_ / "out.txt", capture_ / "err.txt");
    EXPECT_EQ(r.code, 3) << option;
    EXPECT_EQ(Lines(r.err), std::vector<std::string>{"tarvel: " + std::string(what) +
                                                     " on standard output failed: No space left "
                                                     "on device"})
        << option;
  }
}

TEST_F(OutputsTest, SnapshotTimesTheShowNeverReachedAreNamedInOneLine) {
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string message;  // %END% is where the trace says the show ended
  };
  const Case cases[] = {
      {{"--snapshot-at", "100,400000,300000,255725"},
       0,
       "tarvel: no snapshot at 255725, 300000, 400000 ms: the show ended at %END% ms"},
      {{"--keys", "3000:esc", "--snapshot-at", "100,10000"},
       1,
       "tarvel: no snapshot at 10000 ms: the show ended at %END% ms"},
  };
  WithMusic();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    std::vector<std::string> args = {"--headless", "--trace", "t.tsv"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const Ran r = Show(args);
    EXPECT_EQ(r.code, c.code);
    const std::vector<TraceLine> trace = ReadTrace(Path("t.tsv"));
    ASSERT_FALSE(trace.empty());
    std::string message = c.message;
    message.replace(message.find("%END%"), 5, std::to_string(trace.back().t));
    EXPECT_EQ(Lines(r.err), std::vector<std::string>{message});
    EXPECT_TRUE(fs::exists(Path("at-100.png")));
    fs::remove(Path("at-100.png"));
  }
}

TEST_F(OutputsTest, MessagesEchoWhatWasTypedWithItsControlCharactersEscaped) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
    bool usage;  // the usage follows the line
  };
  const Case cases[] = {
      {{"--bogus\nx"}, "tarvel: unknown option --bogus\\nx", true},
      {{"--speed", "2\r"}, "tarvel: --speed must be a number from 0.01 to 10000: 2\\r", true},
      {{"--keys", "1:\x1b"}, "tarvel: --keys: unknown key \\x1b", true},
      {{"--snapshot-at", "1\t2"}, "tarvel: --snapshot-at: not a show time in ms: 1\\t2", true},
      {{"--trace", "no\ndir/t.tsv"},
       "tarvel: cannot write the trace no\\ndir/t.tsv: No such file or directory",
       false},
      {{"--record", "a.m\nkv"},
       "tarvel: cannot record to a.m\\nkv: unknown extension .m\\nkv (use .mkv, .mp4 or .webm)",
       false},
      {{"--snapshot-dir", "a\\b\n/c"},
       "tarvel: cannot write snapshots in a\\\\b\\n/c: No such file or directory",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const Ran r = Show(c.args);
    EXPECT_EQ(r.code, 2);
    std::string want = c.message + "\n";
    if (c.usage) want += "Try 'tarvel --help'.\n";
    EXPECT_EQ(r.err, want);
  }
  EXPECT_EQ(Contents(), (std::map<std::string, std::string>{}));
}

}  // namespace
}  // namespace tarvel::testing
