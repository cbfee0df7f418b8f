// Output files: the checks before a run and the temporary that is renamed into place.
#include "record/output_file.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <utility>

#include "platform/runtime/run.h"
#include "record/output_file_common.h"

namespace tarvel {
namespace {

// As many links as the kernel follows in one path.
constexpr int kMaxLinks = 40;
// The target's name as it shows in the temporary's, short enough to leave room for the rest.
constexpr std::size_t kTemporaryNameRoom = 200;

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Join(const std::string& folder, const std::string& name) {
  return folder == "/" ? "/" + name : folder + "/" + name;
}

bool Fail(int err, std::string& why) {
  why = std::strerror(err);
  return false;
}

// Keeps errno as the failure left it, for the caller to look at.
std::unique_ptr<OutputFile> NoFile(int err, std::string& why) {
  why = std::strerror(err);
  errno = err;
  return nullptr;
}

// The absolute name of an existing folder, its links resolved.
bool RealFolder(const std::string& folder, std::string& real, int& err) {
  char buf[PATH_MAX];
  struct stat st {};
  if (::realpath(folder.c_str(), buf) == nullptr || ::stat(buf, &st) != 0) {
    err = errno;
    return false;
  }
  if (!S_ISDIR(st.st_mode)) {
    err = ENOTDIR;
    return false;
  }
  real = buf;
  return true;
}

// The folder /proc/self/fd (and so /dev/fd, /dev/stdout) resolves to.
std::string OwnDescriptorFolder() {
  return "/proc/" + std::to_string(::getpid()) + "/fd";
}

bool ReadLink(const std::string& path, std::string& target, int& err) {
  char buf[PATH_MAX];
  const ssize_t n = ::readlink(path.c_str(), buf, sizeof buf);
  if (n < 0 || static_cast<std::size_t>(n) >= sizeof buf) {
    err = n < 0 ? errno : ENAMETOOLONG;
    return false;
  }
  target.assign(buf, static_cast<std::size_t>(n));
  return true;
}

}  // namespace

bool ResolveOutput(const std::string& path, OutputTarget& target, std::string& why) {
  target = OutputTarget{};
  if (path.empty()) return Fail(ENOENT, why);
  std::string p = path;
  for (int links = 0; links <= kMaxLinks; ++links) {
    const std::string name = NameOf(p);
    if (name.empty() || name == "." || name == "..") return Fail(EISDIR, why);
    std::string folder;
    int err = 0;
    if (!RealFolder(FolderOf(p), folder, err)) return Fail(err, why);
    if (folder == OwnDescriptorFolder()) {
      // One of our own open files: shared, never reopened or replaced.
      int fd = -1;
      const auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), fd);
      const int flags = ec == std::errc{} && end == name.data() + name.size() && fd >= 0
                            ? ::fcntl(fd, F_GETFL)
                            : -1;
      if (flags < 0 || (flags & O_ACCMODE) == O_RDONLY) return Fail(EBADF, why);
      target.direct = true;
      target.own_descriptor = fd;
      return true;
    }
    if (name.size() > NAME_MAX) return Fail(ENAMETOOLONG, why);
    const std::string full = Join(folder, name);
    struct stat st {};
    if (::lstat(full.c_str(), &st) != 0) {
      if (errno != ENOENT) return Fail(errno, why);
      if (::access(folder.c_str(), W_OK | X_OK) != 0) return Fail(errno, why);
      target.file = full;
      return true;
    }
    if (S_ISLNK(st.st_mode)) {
      std::string link;
      if (!ReadLink(full, link, err)) return Fail(err, why);
      p = !link.empty() && link[0] == '/' ? link : Join(folder, link);
      continue;
    }
    if (S_ISDIR(st.st_mode)) return Fail(EISDIR, why);
    // A file one may not write is not replaced either.
    if (::access(full.c_str(), W_OK) != 0) return Fail(errno, why);
    if (S_ISREG(st.st_mode) && ::access(folder.c_str(), W_OK | X_OK) != 0) return Fail(errno, why);
    target.file = full;
    target.direct = !S_ISREG(st.st_mode);
    return true;
  }
  return Fail(ELOOP, why);
}

bool Seekable(const OutputTarget& target) {
  if (target.own_descriptor >= 0)
    return ::lseek(target.own_descriptor, 0, SEEK_CUR) >= 0 || errno != ESPIPE;
  if (!target.direct) return true;
  struct stat st {};
  if (::stat(target.file.c_str(), &st) != 0) return true;
  if (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)) return false;
  if (!S_ISCHR(st.st_mode)) return true;
  // /dev/null seeks; a terminal does not.
  const int fd = ::open(target.file.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return true;
  const bool seekable = ::isatty(fd) == 0 && (::lseek(fd, 0, SEEK_CUR) >= 0 || errno != ESPIPE);
  ::close(fd);
  return seekable;
}

bool CheckOutputFolder(const std::string& dir, std::string& identity, std::string& why) {
  identity.clear();
  struct stat st {};
  if (::stat(dir.c_str(), &st) == 0) {
    if (!S_ISDIR(st.st_mode)) return Fail(ENOTDIR, why);
    if (::access(dir.c_str(), W_OK | X_OK) != 0) return Fail(errno, why);
    return true;
  }
  if (errno != ENOENT) return Fail(errno, why);
  // A link to nowhere: making the folder would fail on the link.
  if (::lstat(dir.c_str(), &st) == 0) return Fail(EEXIST, why);
  std::string trimmed = dir;
  while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
  const std::string name = NameOf(trimmed);
  if (name.size() > NAME_MAX) return Fail(ENAMETOOLONG, why);
  std::string parent;
  int err = 0;
  if (!RealFolder(FolderOf(trimmed), parent, err)) return Fail(err, why);
  if (::access(parent.c_str(), W_OK | X_OK) != 0) return Fail(errno, why);
  identity = Join(parent, name);
  return true;
}

std::unique_ptr<OutputFile> OutputFile::Create(const std::string& path, std::string& why) {
  OutputTarget target;
  if (!ResolveOutput(path, target, why)) return nullptr;
  if (target.own_descriptor >= 0) {
    const int fd = ::fcntl(target.own_descriptor, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) return NoFile(errno, why);
    return std::unique_ptr<OutputFile>(new OutputFile(fd, path, "", false));
  }
  if (target.direct) {
    const int fd = ::open(target.file.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return NoFile(errno, why);
    return std::unique_ptr<OutputFile>(new OutputFile(fd, target.file, "", false));
  }
  const std::string folder = FolderOf(target.file);
  const std::string name = NameOf(target.file).substr(0, kTemporaryNameRoom);
  for (int attempt = 0; attempt < 100; ++attempt) {
    // Hidden, and named after its target, for anyone who finds one after a crash.
    std::string temporary = Join(folder, ".");
    temporary += name;
    temporary += '.';
    temporary += RandomSuffix();
    temporary += ".part";
    // 0666: the mode any new file gets, less the umask.
    const int fd =
        ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd >= 0)
      return std::unique_ptr<OutputFile>(
          new OutputFile(fd, std::move(temporary), target.file, true));
    if (errno != EEXIST) return NoFile(errno, why);
  }
  return NoFile(EEXIST, why);
}

bool OutputFile::Flush() {
  std::size_t done = 0;
  while (error_ == 0 && done < buffer_.size()) {
    const ssize_t n = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n == 0) {
      error_ = EIO;
    } else if (errno != EINTR || EndRequested() != 0) {
      // A signal that ends the show gives up a write that blocks (a pipe nobody reads).
      error_ = errno;
    }
  }
  buffer_.clear();
  return error_ == 0;
}

bool OutputFile::Commit(std::string& why) {
  if (error_ == 0) Flush();
  if (error_ == 0 && fd_ >= 0) {
    // Linux closes the descriptor even when close is interrupted.
    if (::close(std::exchange(fd_, -1)) != 0 && errno != EINTR) error_ = errno;
  }
  if (error_ == 0 && temporary_ && ::rename(writing_.c_str(), target_.c_str()) != 0) error_ = errno;
  if (error_ != 0) {
    why = error();
    Discard();
    return false;
  }
  committed_ = true;
  return true;
}

void OutputFile::Discard() {
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
  if (temporary_ && !committed_) {
    ::unlink(writing_.c_str());
    temporary_ = false;
  }
}

}  // namespace tarvel
