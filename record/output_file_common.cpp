// What every platform's output file shares: the buffer that collects the writes, the first
// failure kept, and the temporaries' names. Creating, writing out, committing and removing are each
// platform's own (output_file.cpp, windows/output_file.cpp).
#include "record/output_file_common.h"

#include <cerrno>
#include <cstring>
#include <random>
#include <utility>

#include "record/output_file.h"

namespace tarvel {
namespace {

constexpr std::size_t kBufferSize = 1 << 16;

}  // namespace

std::string RandomSuffix() {
  static std::mt19937_64 generator{std::random_device{}()};
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
  std::string s(8, ' ');
  for (char& c : s) c = kLetters[pick(generator)];
  return s;
}

OutputFile::OutputFile(int fd, std::string writing, std::string target, bool temporary)
    : fd_(fd), writing_(std::move(writing)), target_(std::move(target)), temporary_(temporary) {
  buffer_.reserve(kBufferSize);
}

OutputFile::~OutputFile() {
  Discard();
}

std::string OutputFile::error() const {
  return error_ == 0 ? std::string() : std::strerror(error_);
}

bool OutputFile::Write(const void* data, std::size_t size) {
  if (error_ != 0) return false;
  if (fd_ < 0) {
    error_ = EBADF;
    return false;
  }
  buffer_.append(static_cast<const char*>(data), size);
  return buffer_.size() < kBufferSize || Flush();
}

}  // namespace tarvel
