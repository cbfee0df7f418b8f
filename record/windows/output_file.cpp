// Output files on Windows: the checks before a run, and the temporary beside the target that is
// moved over it (MoveFileExW, replacing) once complete. Names are UTF-8, turned into Windows'
// wide names for every call; the files are the C runtime's descriptors, which the video module
// writes too. A device (NUL, CON, a serial port) is written directly.
#include "record/output_file.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/runtime/run.h"
#include "record/output_file_common.h"
#include "record/windows/wide_names.h"

namespace tarvel {
namespace {

// Counted in bytes of UTF-8. The cut leaves room in one file name for the dots, the random suffix
// and ".part" that Create adds around it.
constexpr std::size_t kTemporaryNameRoom = 200;

// Windows' reasons in the C library's words, so that the messages read as on Linux.
int ErrnoOf(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
      return ENOENT;
    // A file that another program holds open also lands here, so it reads as a refused permission.
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
      return EACCES;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_FILENAME_EXCED_RANGE:
      return ENAMETOOLONG;
    case ERROR_INVALID_NAME:
    case ERROR_DIRECTORY:
      return EINVAL;
    default:
      return EIO;
  }
}

bool IsSlash(char c) {
  return c == '/' || c == '\\';
}

std::string NameOf(const std::string& path) {
  // Stops at a colon too: "C:clip.mp4" gives "clip.mp4". A path that ends in a slash gives an
  // empty name, which ResolveOutput turns down as a folder.
  std::size_t i = path.size();
  while (i > 0 && !IsSlash(path[i - 1]) && path[i - 1] != ':') --i;
  return path.substr(i);
}

// The absolute name, Windows' way (the current folder and drive filled in, / as \).
std::wstring FullName(const std::wstring& path) {
  // Asked with no buffer, the call returns the length with the terminator; the second call returns
  // it without, so the resize drops the extra character. For C:\a.mp4 that is 9, then 8.
  const DWORD n = ::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (n == 0) return {};
  std::wstring full(n, L'\0');
  const DWORD got = ::GetFullPathNameW(path.c_str(), n, full.data(), nullptr);
  full.resize(got);
  return full;
}

std::wstring FolderOf(const std::wstring& full) {
  // The slash stays on, so a root remains "C:\" and a file name can be appended as it is.
  const std::size_t slash = full.find_last_of(L"\\/");
  return slash == std::wstring::npos ? L"." : full.substr(0, slash + 1);
}

bool IsFolder(const std::wstring& path) {
  const DWORD a = ::GetFileAttributesW(path.c_str());
  // The invalid value has every bit set, the folder bit included: without the first test a missing
  // path would pass for a folder.
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool Fail(int err, std::string& why) {
  why = std::strerror(err);
  return false;
}

std::unique_ptr<OutputFile> NoFile(int err, std::string& why) {
  why = std::strerror(err);
  // Set after strerror, which may itself change errno.
  errno = err;
  return nullptr;
}

}  // namespace

bool ResolveOutput(const std::string& path, OutputTarget& target, std::string& why) {
  target = OutputTarget{};
  if (path.empty()) return Fail(ENOENT, why);
  // Tested on the path as given, since the full name no longer shows a "." or "..".
  const std::string name = NameOf(path);
  if (name.empty() || name == "." || name == "..") return Fail(EISDIR, why);
  const std::wstring full = FullName(Wide(path));
  if (full.empty()) return Fail(EINVAL, why);
  // Comes before the open, which would refuse a folder with a plain "access denied".
  if (IsFolder(full)) return Fail(EISDIR, why);
  // Opened to be asked what it is, and that it may be written; nothing is changed.
  const HANDLE h = ::CreateFileW(full.c_str(), GENERIC_WRITE,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD err = ::GetLastError();
    // Only a missing file may go on, as Create can make it; its folder has to exist already.
    if (err != ERROR_FILE_NOT_FOUND) return Fail(ErrnoOf(err), why);
    if (!IsFolder(FolderOf(full))) return Fail(ENOENT, why);
    target.file = Utf8(full);
    return true;
  }
  const DWORD type = ::GetFileType(h);
  ::CloseHandle(h);
  target.file = Utf8(full);
  // A target that isn't on a disk can't be replaced by a move, so Create opens it and writes
  // straight into it.
  target.direct = type != FILE_TYPE_DISK;
  return true;
}

bool Seekable(const OutputTarget& target) {
  if (!target.direct) return true;
  const HANDLE h =
      ::CreateFileW(Wide(target.file).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  // No verdict on a target that can't be opened: Create opens it again and reports the reason.
  if (h == INVALID_HANDLE_VALUE) return true;
  const DWORD type = ::GetFileType(h);
  ::CloseHandle(h);
  return type == FILE_TYPE_DISK;
}

bool CheckOutputFolder(const std::string& dir, std::string& identity, std::string& why) {
  // Stays empty for a folder that exists; it gets the full name only when the folder is missing
  // but its parent is there.
  identity.clear();
  const std::wstring full = FullName(Wide(dir));
  if (full.empty()) return Fail(EINVAL, why);
  const DWORD a = ::GetFileAttributesW(full.c_str());
  if (a != INVALID_FILE_ATTRIBUTES) {
    if ((a & FILE_ATTRIBUTE_DIRECTORY) == 0) return Fail(ENOTDIR, why);
    return true;
  }
  std::wstring trimmed = full;
  while (trimmed.size() > 3 && (trimmed.back() == L'\\' || trimmed.back() == L'/'))
    trimmed.pop_back();
  if (!IsFolder(FolderOf(trimmed))) return Fail(ENOENT, why);
  identity = Utf8(trimmed);
  return true;
}

std::unique_ptr<OutputFile> OutputFile::Create(const std::string& path, std::string& why) {
  OutputTarget target;
  if (!ResolveOutput(path, target, why)) return nullptr;
  const std::wstring file = Wide(target.file);
  if (target.direct) {
    // Binary mode keeps the C runtime from writing each newline byte as two.
    const int fd = ::_wopen(file.c_str(), _O_WRONLY | _O_BINARY | _O_NOINHERIT);
    if (fd < 0) return NoFile(errno, why);
    // With no target and the temporary flag off, Commit moves nothing and Discard deletes nothing.
    return std::unique_ptr<OutputFile>(new OutputFile(fd, target.file, "", false));
  }
  // The same folder means the same volume, which the move in Commit needs: it doesn't allow a
  // copy.
  const std::wstring folder = FolderOf(file);
  const std::string name = NameOf(target.file).substr(0, kTemporaryNameRoom);
  for (int attempt = 0; attempt < 100; ++attempt) {
    // Named after its target, for anyone who finds one after a crash.
    const std::string temporary = Utf8(folder) + "." + name + "." + RandomSuffix() + ".part";
    // _O_EXCL makes the open fail on a name already taken, so no existing file is overwritten;
    // only that failure earns another suffix.
    const int fd =
        ::_wopen(Wide(temporary).c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                 _S_IREAD | _S_IWRITE);
    if (fd >= 0)
      return std::unique_ptr<OutputFile>(new OutputFile(fd, temporary, target.file, true));
    if (errno != EEXIST) return NoFile(errno, why);
  }
  return NoFile(EEXIST, why);
}

bool OutputFile::Flush() {
  std::size_t done = 0;
  while (error_ == 0 && done < buffer_.size()) {
    // _write returns an int, so a piece is at most 1 GiB: a 3 GiB buffer takes at least three
    // calls.
    const std::size_t chunk = std::min<std::size_t>(buffer_.size() - done, 1u << 30);
    const int n = ::_write(fd_, buffer_.data() + done, static_cast<unsigned>(chunk));
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else {
      // A write of nothing counts as an error, or the loop would never end.
      error_ = n == 0 ? EIO : errno;
    }
  }
  // Emptied after a failure too; error_ stays set, so Commit can't put the incomplete file in
  // place.
  buffer_.clear();
  return error_ == 0;
}

bool OutputFile::Commit(std::string& why) {
  if (error_ == 0) Flush();
  // Closed before the move, as Windows won't rename a file the C runtime still holds open. fd_ is
  // already -1 when the close fails, so Discard doesn't close it twice.
  if (error_ == 0 && fd_ >= 0 && ::_close(std::exchange(fd_, -1)) != 0) error_ = errno;
  if (error_ == 0 && temporary_ &&
      !::MoveFileExW(Wide(writing_).c_str(), Wide(target_).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    error_ = ErrnoOf(::GetLastError());
  if (error_ != 0) {
    why = error();
    Discard();
    return false;
  }
  // From here Discard leaves the file alone.
  committed_ = true;
  return true;
}

void OutputFile::Discard() {
  // The descriptor goes first: the file can't be deleted while it is open.
  if (fd_ >= 0) ::_close(std::exchange(fd_, -1));
  if (temporary_ && !committed_) {
    ::_wunlink(Wide(writing_).c_str());
    temporary_ = false;
  }
}

}  // namespace tarvel
