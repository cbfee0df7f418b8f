// Output files: where a path is written (links followed to the file they name, devices and FIFOs
// directly), and the temporary that takes the target's place only when it is complete.
#include "record/output_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>

#include "tests/support/test_support.h"

namespace tarvel::testing {
namespace {

namespace fs = std::filesystem;

class OutputFileTest : public ::testing::Test {
 protected:
  // Resolved targets are compared with real_, not dir_, because the scratch folder's own path may
  // lead through a link.
  void SetUp() override {
    ASSERT_FALSE(dir_.empty());
    char real[PATH_MAX];
    ASSERT_NE(::realpath(dir_.c_str(), real), nullptr);
    real_ = real;
  }
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }
  void Put(const std::string& name, const std::string& text) const {
    std::ofstream(Path(name), std::ios::binary) << text;
  }
  // The iterator leaves out just "." and "..", so a hidden temporary left behind shows up in this
  // set.
  std::set<std::string> Names() const {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.insert(e.path().filename());
    return names;
  }
  // umask() can't be read without being set, so a mask is put in and the old one put back at once.
  // The mask belongs to the whole process: a file made by another thread in between would get 022.
  static mode_t Umask() {
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return mask;
  }

  const ScratchDir scratch_;
  // Initialised from scratch_, which therefore has to be declared before it.
  const std::string dir_ = scratch_.path();
  std::string real_;  // dir_ with its links resolved
};

TEST_F(OutputFileTest, TheTargetKeepsItsContentUntilTheWholeNewFileIsRenamedOntoIt) {
  Put("t.tsv", "old\n");
  std::string why;
  auto file = OutputFile::Create(Path("t.tsv"), why);
  ASSERT_TRUE(file) << why;
  EXPECT_TRUE(file->Write("new "));
  EXPECT_TRUE(file->Write(std::string(200000, 'x')));  // past the buffer: written out already
  EXPECT_EQ(Slurp(Path("t.tsv")), "old\n");

  // A hidden temporary beside the target, made as any new file is, closed on exec.
  const fs::path temporary = file->writing_path();
  // Beside the target means on the same filesystem, which rename() needs to replace the target in
  // one step.
  EXPECT_EQ(temporary.parent_path(), real_);
  // rfind with position 0 looks at the start of the name alone, so this is a test for a prefix.
  EXPECT_EQ(temporary.filename().string().rfind(".t.tsv.", 0), 0u) << temporary;
  struct stat st {};
  ASSERT_EQ(::stat(temporary.c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  // The mask 07777 drops the file type bits. With a umask of 022 the mode expected is 0644, not
  // the 0600 that mkstemp() would give.
  EXPECT_EQ(st.st_mode & 07777, 0666 & ~Umask());
  EXPECT_EQ(st.st_uid, ::geteuid());
  const int fd_flags = ::fcntl(file->descriptor(), F_GETFD);
  EXPECT_NE(fd_flags & FD_CLOEXEC, 0);

  ASSERT_TRUE(file->Commit(why)) << why;
  EXPECT_EQ(Slurp(Path("t.tsv")), "new " + std::string(200000, 'x'));
  EXPECT_EQ(Names(), std::set<std::string>{"t.tsv"});
}

TEST_F(OutputFileTest, AFileNeverCommittedLeavesTheFolderAsItWas) {
  Put("keep.png", "old\n");
  for (const char* name : {"keep.png", "new.png"}) {
    SCOPED_TRACE(name);
    std::string why;
    auto file = OutputFile::Create(Path(name), why);
    ASSERT_TRUE(file) << why;
    EXPECT_TRUE(file->Write(std::string(100000, 'x')));
    // Destroying the object without a Commit has to remove the temporary. The set expected is the
    // same for both names: new.png never appears, and keep.png is not touched.
    file.reset();
    EXPECT_EQ(Names(), std::set<std::string>{"keep.png"});
    EXPECT_EQ(Slurp(Path("keep.png")), "old\n");
  }
}

TEST_F(OutputFileTest, AFailedWriteIsKeptWithItsReasonAndCommitsNothing) {
  // /dev/full is written directly: a device is not replaced.
  std::string why;
  auto file = OutputFile::Create("/dev/full", why);
  ASSERT_TRUE(file) << why;
  EXPECT_EQ(file->writing_path(), "/dev/full");
  bool ok = true;
  // Early pieces may only fill the buffer, so up to 160,000 bytes are tried until one write
  // reports the device's ENOSPC.
  for (int i = 0; i < 4 && ok; ++i) ok = file->Write(std::string(40000, 'x'));
  EXPECT_FALSE(ok);
  EXPECT_TRUE(file->failed());
  EXPECT_EQ(file->error(), std::strerror(ENOSPC));
  // The failure sticks: even four bytes that would fit a buffer are refused, and Commit hands back
  // the first error as its reason.
  EXPECT_FALSE(file->Write("more"));
  EXPECT_FALSE(file->Commit(why));
  EXPECT_EQ(why, std::strerror(ENOSPC));
}

TEST_F(OutputFileTest, PathsResolveToTheFileTheyNameOrAreWrittenDirectly) {
  fs::create_directory(Path("sub"));
  Put("sub/real.tsv", "old\n");
  // A relative link is read from the folder the link is in, not from the current directory.
  // link2.tsv takes two steps to reach sub/real.tsv, and dangling.tsv names a file that is missing
  // in a folder that exists, so it can still be created there.
  fs::create_symlink("sub/real.tsv", Path("link.tsv"));
  fs::create_symlink("link.tsv", Path("link2.tsv"));
  fs::create_symlink("sub/missing.tsv", Path("dangling.tsv"));
  fs::create_symlink("sub", Path("subdir"));
  fs::create_symlink("/dev/null", Path("null.tsv"));
  // Nothing reads this FIFO, so a plain open for writing would block; resolving the path has to
  // return without one.
  ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0644), 0);
  struct Case {
    std::string path;
    std::string file;  // the resolved file, relative to the folder; "" for a direct target
    bool direct;
  };
  const Case cases[] = {
      {Path("new.tsv"), "new.tsv", false},
      {Path("sub/real.tsv"), "sub/real.tsv", false},
      {Path("link.tsv"), "sub/real.tsv", false},  // the link stays; what it names is replaced
      {Path("link2.tsv"), "sub/real.tsv", false},
      {Path("dangling.tsv"), "sub/missing.tsv", false},
      {Path("subdir/x.tsv"), "sub/x.tsv", false},
      {Path("sub/../new.tsv"), "new.tsv", false},
      {Path("fifo"), "fifo", true},
      {Path("null.tsv"), "", true},
      {"/dev/null", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    OutputTarget target;
    std::string why;
    ASSERT_TRUE(ResolveOutput(c.path, target, why)) << why;
    EXPECT_EQ(target.direct, c.direct);
    // -1 stands for a path that names none of the process's own descriptors.
    EXPECT_EQ(target.own_descriptor, -1);
    if (!c.file.empty()) {
      EXPECT_EQ(target.file, real_ + "/" + c.file);
    }
  }
  // Our own standard output is shared, as a shell would, never reopened or replaced.
  OutputTarget out;
  std::string why;
  ASSERT_TRUE(ResolveOutput("/dev/stdout", out, why)) << why;
  EXPECT_TRUE(out.direct);
  EXPECT_EQ(out.own_descriptor, 1);
  // The same target is used again, so the 1 from the call before must be overwritten.
  ASSERT_TRUE(ResolveOutput("/proc/self/fd/2", out, why)) << why;
  EXPECT_EQ(out.own_descriptor, 2);
}

// What a container that goes back over its file (an MP4) can't be written into.
TEST_F(OutputFileTest, FifosPipesAndTerminalsAreNotSeekableFilesAndDevNullIs) {
  Put("old.mp4", "x");
  ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0644), 0);
  int pipe_fds[2];
  ASSERT_EQ(::pipe(pipe_fds), 0);
  // A pseudo-terminal's other end can be opened by name only after grantpt() and unlockpt().
  // O_NOCTTY keeps it from becoming the test's controlling terminal.
  const int terminal = ::posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(terminal, 0);
  ASSERT_EQ(::grantpt(terminal), 0);
  ASSERT_EQ(::unlockpt(terminal), 0);
  const int file_fd = ::open(Path("old.mp4").c_str(), O_WRONLY | O_CLOEXEC);
  // The same /proc/self/fd form gives both answers: what counts is what the descriptor refers to,
  // a regular file or a pipe, not how the path looks.
  const std::pair<std::string, bool> cases[] = {
      {Path("new.mp4"), true},      {Path("old.mp4"), true},
      {"/dev/null", true},          {"/proc/self/fd/" + std::to_string(file_fd), true},
      {Path("fifo"), false},        {"/proc/self/fd/" + std::to_string(pipe_fds[1]), false},
      {::ptsname(terminal), false},
  };
  for (const auto& [path, seekable] : cases) {
    SCOPED_TRACE(path);
    OutputTarget target;
    std::string why;
    ASSERT_TRUE(ResolveOutput(path, target, why)) << why;
    EXPECT_EQ(Seekable(target), seekable);
  }
  // Closed only after the loop, since the /proc paths and the terminal's name are good only while
  // these are open.
  for (const int fd : {pipe_fds[0], pipe_fds[1], terminal, file_fd}) ::close(fd);
  // new.mp4 is absent: resolving a target and asking whether it is seekable creates nothing.
  EXPECT_EQ(Names(), (std::set<std::string>{"fifo", "old.mp4"}));
}

TEST_F(OutputFileTest, PathsThatCannotBeWrittenAreRefusedWithTheirReason) {
  fs::create_directory(Path("sub"));
  Put("file", "x");
  fs::create_symlink("loop", Path("loop"));
  fs::create_symlink("nodir/x", Path("nowhere"));
  // Each path is paired with the errno whose text is the reason. "sub/.." leads back to the
  // scratch folder, hence EISDIR. The last case relies on descriptor 987654 not being open, and is
  // reported as EBADF although the /proc entry is simply missing.
  const std::pair<std::string, int> cases[] = {
      {"", ENOENT},
      {Path("nodir/t.tsv"), ENOENT},
      {Path("nowhere"), ENOENT},  // a link into a missing folder
      {Path("file/t.tsv"), ENOTDIR},
      {Path("sub"), EISDIR},
      {Path("sub/"), EISDIR},
      {Path("sub/.."), EISDIR},
      {"/", EISDIR},
      {Path("loop"), ELOOP},
      {Path(std::string(NAME_MAX + 1, 'n')), ENAMETOOLONG},
      {"/proc/self/fd/987654", EBADF},
  };
  for (const auto& [path, err] : cases) {
    SCOPED_TRACE(path);
    OutputTarget target;
    std::string why;
    EXPECT_FALSE(ResolveOutput(path, target, why));
    EXPECT_EQ(why, std::strerror(err));
    // Create has to refuse what ResolveOutput refuses, before it makes any temporary.
    EXPECT_FALSE(OutputFile::Create(path, why));
  }
  // Refused paths make nothing.
  EXPECT_EQ(Names(), (std::set<std::string>{"file", "loop", "nowhere", "sub"}));
}

// The target's name already has NAME_MAX bytes, so a dot before it and a suffix after it would be
// too long for a file name. The temporary must shorten it, while Commit still gives the file its
// full name.
TEST_F(OutputFileTest, ANameAsLongAsAFileNameMayBeGetsAShorterTemporary) {
  const std::string name(NAME_MAX, 'n');
  std::string why;
  auto file = OutputFile::Create(Path(name), why);
  ASSERT_TRUE(file) << why;
  EXPECT_LE(fs::path(file->writing_path()).filename().string().size(), std::size_t{NAME_MAX});
  ASSERT_TRUE(file->Commit(why)) << why;
  EXPECT_EQ(Names(), std::set<std::string>{name});
}

TEST_F(OutputFileTest, AFolderForOutputsIsOneToWriteInOrOneThatCanBeMade) {
  fs::create_directory(Path("sub"));
  Put("file", "x");
  fs::create_symlink("nodir", Path("dangling"));
  std::string identity, why;
  EXPECT_TRUE(CheckOutputFolder(Path("sub"), identity, why)) << why;
  EXPECT_EQ(identity, "");  // it is there
  // For a folder still to be made, identity is its resolved path without the trailing slash. The
  // check itself doesn't make it, as the names at the end show.
  EXPECT_TRUE(CheckOutputFolder(Path("new/"), identity, why)) << why;
  EXPECT_EQ(identity, real_ + "/new");
  // Only the last part of the path may be missing, so a/b/c is refused. A dangling link is taken
  // as a name already in use, as mkdir() does, which gives EEXIST.
  const std::pair<std::string, int> bad[] = {
      {Path("file"), ENOTDIR},
      {Path("a/b/c"), ENOENT},
      {Path("file/c"), ENOTDIR},
      {Path("dangling"), EEXIST},
  };
  for (const auto& [dir, err] : bad) {
    SCOPED_TRACE(dir);
    EXPECT_FALSE(CheckOutputFolder(dir, identity, why));
    EXPECT_EQ(why, std::strerror(err));
  }
  EXPECT_EQ(Names(), (std::set<std::string>{"dangling", "file", "sub"}));
}

TEST_F(OutputFileTest, AFolderOrFileWithoutWritePermissionIsRefused) {
  if (::geteuid() == 0) GTEST_SKIP() << "permissions don't bind root";
  fs::create_directory(Path("ro"));
  Put("ro/old.tsv", "old\n");
  Put("locked.tsv", "old\n");
  // Done after the files are in place, since nothing can be created in the folder from here on.
  // Read and execute stay, so that names in it can still be looked up.
  fs::permissions(Path("ro"), fs::perms::owner_read | fs::perms::owner_exec);
  fs::permissions(Path("locked.tsv"), fs::perms::owner_read);
  // ro/old.tsv is itself writable, but replacing it needs a new entry in its folder. locked.tsv is
  // the reverse: its folder would allow the rename, so the file's own permission has to be
  // checked.
  for (const char* name : {"ro/new.tsv", "ro/old.tsv", "locked.tsv"}) {
    SCOPED_TRACE(name);
    OutputTarget target;
    std::string why;
    EXPECT_FALSE(ResolveOutput(Path(name), target, why));
    EXPECT_EQ(why, std::strerror(EACCES));
  }
  std::string identity, why;
  EXPECT_FALSE(CheckOutputFolder(Path("ro"), identity, why));
  EXPECT_FALSE(CheckOutputFolder(Path("ro/new"), identity, why));
  // Without write permission the folder's entries couldn't be deleted when the scratch folder is
  // cleared. The checks above are EXPECTs, which don't leave the test early, so a failed one still
  // gets here.
  fs::permissions(Path("ro"), fs::perms::owner_all);
}

}  // namespace
}  // namespace tarvel::testing
