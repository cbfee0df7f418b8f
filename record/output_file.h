// The files a run writes (the trace, each snapshot, the recording). Each is written under a new
// temporary name beside its target and renamed into place only when it is complete, so that an
// existing file is replaced by a whole new one or not touched at all. A target that is not a
// regular file (a FIFO, a terminal, /dev/null, /dev/stdout) is written directly.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace tarvel {

// Where an output goes, as told before anything is created.
struct OutputTarget {
  // The regular file the output replaces or creates, absolute, its folder's symbolic links and
  // the target's own resolved: a link given as the target is kept and what it points to is
  // replaced. Empty for a direct target.
  std::string file;
  // A target that is not a regular file, written directly.
  bool direct = false;
  // A descriptor of this process the target names (/dev/stdout, /proc/self/fd/N): it is shared,
  // as a shell redirection would; -1 otherwise.
  int own_descriptor = -1;
};

// Tells where path would be written and that it can be, creating nothing. False and the reason
// (one line) when it can't: a missing or unwritable folder, a folder as the target, a file that
// may not be written.
bool ResolveOutput(const std::string& path, OutputTarget& target, std::string& why);

// Tells whether what is written to the target can be gone back over: false for a FIFO, a socket,
// a terminal, or a descriptor of ours that is one of them (a pipe). Creates nothing; a character
// device is opened without blocking to ask it, as the run would open it anyway. True when it
// can't tell (the open that writes it says why).
bool Seekable(const OutputTarget& target);

// Tells that files can be made in dir, creating nothing: dir is a folder one can write in, or is
// missing and its parent is one. identity is dir's absolute name when it is missing (to tell it
// from the other outputs), empty otherwise. False and the reason otherwise.
bool CheckOutputFolder(const std::string& dir, std::string& identity, std::string& why);

class OutputFile {
 public:
  // Creates the file that becomes path: a temporary in the target's folder (created exclusively,
  // with the mode of any new file, closed on exec), or the target itself when it is written
  // directly. Null and the reason when it can't; errno is left as the failure set it (EINTR when
  // a signal interrupted the open of a FIFO nobody reads).
  static std::unique_ptr<OutputFile> Create(const std::string& path, std::string& why);
  // Removes the temporary unless Commit succeeded.
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // For a writer of its own (the video encoder), which writes here and not through Write.
  int descriptor() const { return fd_; }
  // The file being written: the temporary, or the direct target.
  const std::string& writing_path() const { return writing_; }
  // Buffered. False once writing has failed; the first failure's reason stays in error().
  bool Write(const void* data, std::size_t size);
  bool Write(std::string_view s) { return Write(s.data(), s.size()); }
  bool failed() const { return error_ != 0; }
  std::string error() const;

  // Writes out the buffer, closes the file and renames the temporary into place. False and the
  // reason when any of it fails; the temporary is then removed.
  bool Commit(std::string& why);

 private:
  OutputFile(int fd, std::string writing, std::string target, bool temporary);
  bool Flush();
  void Discard();

  int fd_;
  std::string writing_;
  std::string target_;  // where the temporary goes; empty when written directly
  bool temporary_;
  bool committed_ = false;
  int error_ = 0;  // the errno of the first failure
  std::string buffer_;
};

}  // namespace tarvel
