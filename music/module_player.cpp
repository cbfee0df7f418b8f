// Module decoding with libopenmpt: file reading with a size limit, the S3M completeness check, and
// looped rendering.
#include "music/module_player.h"

#include <fcntl.h>
#include <libopenmpt/libopenmpt.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

namespace tarvel {
namespace {

std::string SystemReason(const char* what, int err) {
  return std::string(what) + " (" + std::strerror(err) + ")";
}

// Why a file that is not a regular one is refused. A directory keeps the reason a read of it gives.
std::string NotRegularReason(mode_t mode) {
  if (S_ISDIR(mode)) return SystemReason("cannot read it", EISDIR);
  const char* what = S_ISFIFO(mode)   ? " (a FIFO)"
                     : S_ISCHR(mode)  ? " (a character device)"
                     : S_ISBLK(mode)  ? " (a block device)"
                     : S_ISSOCK(mode) ? " (a socket)"
                                      : "";
  return std::string("not a regular file") + what;
}

std::uint32_t Get16(std::span<const std::uint8_t> b, std::size_t at) {
  return std::uint32_t{b[at]} | (std::uint32_t{b[at + 1]} << 8);
}

std::uint32_t Get32(std::span<const std::uint8_t> b, std::size_t at) {
  return Get16(b, at) | (Get16(b, at + 2) << 16);
}

// True when the 64 packed rows of a pattern at offset lie inside the file.
bool PatternComplete(std::span<const std::uint8_t> b, std::size_t at) {
  std::size_t p = at + 2;  // past the packed length
  for (int row = 0; row < 64; ++row) {
    for (;;) {
      if (p >= b.size()) return false;
      const std::uint8_t what = b[p++];
      if (what == 0) break;
      p += ((what & 32) != 0 ? 2 : 0) + ((what & 64) != 0 ? 1 : 0) + ((what & 128) != 0 ? 2 : 0);
    }
  }
  return true;
}

}  // namespace

int OpenModuleFile(const std::string& path, std::string& why) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    const int err = errno;
    // A socket can't be opened at all; what it is says more than the error does.
    struct stat st {};
    if (err == ENXIO && ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
      why = NotRegularReason(st.st_mode);
    } else {
      why = SystemReason("cannot open it", err);
    }
    return -1;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    why = SystemReason("cannot read it", errno);
  } else if (!S_ISREG(st.st_mode)) {
    why = NotRegularReason(st.st_mode);
  } else {
    // Blocking reads again, for file systems that would honour the flag on a regular file.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags != -1) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
  }
  ::close(fd);
  return -1;
}

bool ReadModuleFile(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& why) {
  bytes.clear();
  const int fd = OpenModuleFile(path, why);
  if (fd < 0) return false;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && static_cast<std::uint64_t>(st.st_size) > kMaxModuleBytes) {
    ::close(fd);
    why = "the file is larger than 64 MiB";
    return false;
  }
  // Read at most one byte past the limit, so a file that grows while it is read still can't make
  // the player hold more.
  constexpr std::size_t kChunk = std::size_t{1} << 16;
  for (;;) {
    const std::size_t have = bytes.size();
    if (have > kMaxModuleBytes) break;
    bytes.resize(have + std::min(kChunk, kMaxModuleBytes + 1 - have));
    const ssize_t got = ::read(fd, bytes.data() + have, bytes.size() - have);
    if (got < 0) {
      if (errno == EINTR) {
        bytes.resize(have);
        continue;
      }
      why = SystemReason("cannot read it", errno);
      ::close(fd);
      bytes.clear();
      return false;
    }
    bytes.resize(have + static_cast<std::size_t>(got));
    if (got == 0) break;
  }
  ::close(fd);
  if (bytes.size() > kMaxModuleBytes) {
    bytes.clear();
    why = "the file is larger than 64 MiB";
    return false;
  }
  if (bytes.empty()) {
    why = "the file is empty";
    return false;
  }
  return true;
}

std::string S3mTruncation(std::span<const std::uint8_t> b) {
  if (b.size() < 0x30 || std::memcmp(b.data() + 0x2c, "SCRM", 4) != 0) return "";
  if (b.size() < 0x60) return "its header is cut short";
  const std::size_t orders = Get16(b, 0x20);
  const std::size_t samples = Get16(b, 0x22);
  const std::size_t patterns = Get16(b, 0x24);
  const std::size_t sample_ptrs = 0x60 + orders;
  const std::size_t pattern_ptrs = sample_ptrs + 2 * samples;
  std::size_t header_end = pattern_ptrs + 2 * patterns;
  if (b[0x35] == 252) header_end += 32;  // the panning table
  if (header_end > b.size()) return "its header is cut short";

  for (std::size_t i = 0; i < samples; ++i) {
    const std::size_t at = std::size_t{Get16(b, sample_ptrs + 2 * i)} * 16;
    if (at == 0) continue;
    const std::string which = "sample " + std::to_string(i + 1);
    if (at + 0x50 > b.size()) return which + " is cut short";
    if (b[at] != 1 || b[at + 0x1e] != 0) continue;  // no sampled data, or packed data
    const std::uint64_t data = ((std::uint64_t{b[at + 0x0d]} << 16) | Get16(b, at + 0x0e)) * 16;
    const std::uint8_t flags = b[at + 0x1f];
    const std::uint64_t length = std::uint64_t{Get32(b, at + 0x10)} * ((flags & 2) != 0 ? 2 : 1) *
                                 ((flags & 4) != 0 ? 2 : 1);
    if (data != 0 && length != 0 && data + length > b.size()) return which + " is cut short";
  }
  for (std::size_t i = 0; i < patterns; ++i) {
    const std::size_t at = std::size_t{Get16(b, pattern_ptrs + 2 * i)} * 16;
    if (at != 0 && !PatternComplete(b, at)) return "pattern " + std::to_string(i) + " is cut short";
  }
  return "";
}

void PrepareModuleDecoding() {
  // A module is made before the bytes are looked at, and the first one made builds the tables;
  // bytes that are no module are the cheapest way there.
  const std::uint8_t nothing[4] = {};
  openmpt_module* module = openmpt_module_create_from_memory2(
      nothing, sizeof nothing, openmpt_log_func_silent, nullptr, openmpt_error_func_ignore, nullptr,
      nullptr, nullptr, nullptr);
  if (module != nullptr) openmpt_module_destroy(module);
}

std::unique_ptr<ModulePlayer> ModulePlayer::Load(std::span<const std::uint8_t> bytes,
                                                 std::string& why) {
  int error = 0;
  openmpt_module* module = openmpt_module_create_from_memory2(
      bytes.data(), bytes.size(), openmpt_log_func_silent, nullptr, openmpt_error_func_ignore,
      nullptr, &error, nullptr, nullptr);
  if (module == nullptr) {
    why = "not a module libopenmpt can read";
    return nullptr;
  }
  std::unique_ptr<ModulePlayer> player(new ModulePlayer(module));
  if (std::string cut = S3mTruncation(bytes); !cut.empty()) {
    why = "the module is truncated: " + cut;
    return nullptr;
  }
  if (openmpt_module_get_num_orders(module) <= 0 ||
      !(openmpt_module_get_duration_seconds(module) > 0.0)) {
    why = "the module has nothing to play";
    return nullptr;
  }
  openmpt_module_set_repeat_count(module, -1);
  return player;
}

std::unique_ptr<ModulePlayer> ModulePlayer::LoadFile(const std::string& path, std::string& why) {
  std::vector<std::uint8_t> bytes;
  if (!ReadModuleFile(path, bytes, why)) return nullptr;
  return Load(bytes, why);
}

ModulePlayer::~ModulePlayer() {
  openmpt_module_destroy(module_);
}

void ModulePlayer::Render(float* stereo, std::size_t frames) {
  while (frames > 0) {
    const std::size_t got =
        openmpt_module_read_interleaved_float_stereo(module_, kAudioRate, frames, stereo);
    if (got == 0) {
      // Only a module that ends in spite of the loop gets here; it goes quiet.
      std::fill(stereo, stereo + 2 * frames, 0.0f);
      return;
    }
    stereo += 2 * got;
    frames -= got;
  }
}

void ModulePlayer::Skip(std::size_t frames) {
  float scratch[2 * 1024];
  while (frames > 0) {
    const std::size_t n = std::min<std::size_t>(frames, 1024);
    Render(scratch, n);
    frames -= n;
  }
}

void ModulePlayer::SeekNear(std::uint64_t frame) {
  double seconds = static_cast<double>(frame) / kAudioRate;
  // The module loops for ever: the place in the pass is what the decoder seeks to.
  if (const double pass = duration_seconds(); pass > 0) seconds = std::fmod(seconds, pass);
  openmpt_module_ctl_set_boolean(module_, "seek.sync_samples", 1);
  // The decoder lands on a row's start, which may be after the place asked for: ask earlier
  // until it lands at or before it, then play on to the place.
  double at = 0;
  for (double back = 0;; back += 0.25) {
    at = openmpt_module_set_position_seconds(module_, std::max(0.0, seconds - back));
    if (at <= seconds || back >= seconds) break;
  }
  if (at < seconds) Skip(static_cast<std::size_t>(std::llround((seconds - at) * kAudioRate)));
}

double ModulePlayer::duration_seconds() const {
  return openmpt_module_get_duration_seconds(module_);
}

}  // namespace tarvel
