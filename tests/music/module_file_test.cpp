// Opening the module file: anything but a regular file named msx2.s3m (a FIFO, a directory, a
// device, a socket) is refused at once with one line, and the show plays silently to its normal
// end; the file is opened close-on-exec, and no refusal leaves a descriptor open.
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "music/module_player.h"
#include "tests/machines/posix/spawned_show.h"
#include "tests/music/music_fixtures.h"

namespace tarvel::testing {
namespace {

// Makes dir/msx2.s3m a file of the kind named.
void MakeModuleOfKind(const std::string& kind, const ScratchDir& dir) {
  const std::string path = dir / "msx2.s3m";
  if (kind == "FIFO") {
    ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
  } else if (kind == "directory") {
    ASSERT_EQ(::mkdir(path.c_str(), 0755), 0);
  } else if (kind == "device") {
    ASSERT_EQ(::symlink("/dev/null", path.c_str()), 0);
  } else if (kind == "socket") {
    const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(s, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    ASSERT_LT(path.size(), sizeof addr.sun_path);
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    EXPECT_EQ(::bind(s, reinterpret_cast<const sockaddr*>(&addr), sizeof addr), 0);
    ::close(s);
  } else if (kind == "empty") {
    WriteBytes(path, {});
  } else if (kind == "oversized") {
    WriteBytes(path, TinyModule());
    ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(kMaxModuleBytes) + 1), 0);
  }
}

struct Refusal {
  const char* kind;
  const char* reason;
};

const Refusal kNotRegular[] = {
    {"FIFO", "not a regular file (a FIFO)"},
    {"directory", "cannot read it (Is a directory)"},
    {"device", "not a regular file (a character device)"},
    {"socket", "not a regular file (a socket)"},
};

TEST(ModuleFile, AnythingButARegularFileGivesOneLineAndASilentShow) {
  for (const Refusal& c : kNotRegular)
    [&] {
      SCOPED_TRACE(c.kind);
      ScratchDir dir;
      MakeModuleOfKind(c.kind, dir);
      SpawnedShow show(dir.path(), {"--headless"});
      const std::optional<int> status = show.Wait(10000);
      ASSERT_TRUE(status) << "still running after 10 s";
      EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << DescribeStatus(*status);
      EXPECT_EQ(show.out(), "Bye, bye !\n");
      EXPECT_EQ(show.err(),
                std::string("tarvel: music msx2.s3m: ") + c.reason + "; playing without music\n");
    }();
}

std::size_t OpenDescriptors() {
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
  return n;
}

TEST(ModuleFile, ItIsOpenedCloseOnExecAndBlockingAndNoRefusalKeepsItOpen) {
  ScratchDir dir;
  WriteBytes(dir / "msx2.s3m", TinyModule());
  std::string why;
  const int fd = OpenModuleFile(dir / "msx2.s3m", why);
  ASSERT_GE(fd, 0) << why;
  EXPECT_NE(::fcntl(fd, F_GETFD) & FD_CLOEXEC, 0) << "a program the show starts would inherit it";
  EXPECT_EQ(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
  ::close(fd);

  // Every refusal but the FIFO's, which a regression would turn into a read that never returns
  // (the whole program's test above covers it under a time-out).
  std::vector<Refusal> refusals(std::begin(kNotRegular) + 1, std::end(kNotRegular));
  refusals.push_back({"empty", "the file is empty"});
  refusals.push_back({"oversized", "the file is larger than 64 MiB"});
  refusals.push_back({"missing", "cannot open it (No such file or directory)"});
  for (const Refusal& c : refusals) {
    SCOPED_TRACE(c.kind);
    ScratchDir here;
    MakeModuleOfKind(c.kind, here);
    const std::size_t before = OpenDescriptors();
    std::vector<std::uint8_t> bytes;
    EXPECT_FALSE(ReadModuleFile(here / "msx2.s3m", bytes, why));
    EXPECT_EQ(why, c.reason);
    EXPECT_TRUE(bytes.empty());
    EXPECT_EQ(OpenDescriptors(), before);
  }
}

}  // namespace
}  // namespace tarvel::testing
