// Small modules and helpers for the music tests: fixtures written with the tune's own module
// writer, a capture of standard error, and sample measurements. Scratch folders and Slurp come
// from the shared test support.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/test_support.h"
#include "tools/s3m_writer.h"

namespace tarvel::testing {

// One pattern (7.68 s at speed 6, tempo 125): a steady square tone, and a decaying noise hit on
// a second channel every half bar, so the module has sample data of some length.
inline std::vector<std::uint8_t> TinyModule() {
  s3m::Module m;
  m.title = "tiny";
  m.channels = 2;
  m.pan = {7, 7};
  s3m::Sample square;
  square.name = "square";
  for (int i = 0; i < 32; ++i) square.data.push_back(i < 16 ? 200 : 56);
  square.loop = true;
  square.loop_end = 32;
  s3m::Sample hit;
  hit.name = "hit";
  std::uint32_t r = 1;
  for (int i = 0; i < 2000; ++i) {
    r = r * 1103515245u + 12345u;
    const int v = static_cast<int>((r >> 16) & 255) - 128;
    hit.data.push_back(static_cast<std::uint8_t>(128 + v * (2000 - i) / 2000));
  }
  m.samples = {square, hit};
  s3m::Pattern p;
  p.rows[0][0].note = s3m::Note(4, 9);
  p.rows[0][0].instrument = 1;
  p.rows[0][0].volume = 40;
  for (int row = 0; row < s3m::kRows; row += 8) {
    p.rows[static_cast<std::size_t>(row)][1].note = s3m::Note(4, 0);
    p.rows[static_cast<std::size_t>(row)][1].instrument = 2;
  }
  m.patterns = {p};
  m.orders = {0};
  return s3m::Write(m);
}

inline void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

// Everything written to standard error while it lives; Take() ends the capture.
class StderrCapture {
 public:
  StderrCapture() {
    std::fflush(stderr);
    file_ = std::tmpfile();
    saved_ = ::dup(STDERR_FILENO);
    ::dup2(::fileno(file_), STDERR_FILENO);
  }
  ~StderrCapture() { Take(); }
  StderrCapture(const StderrCapture&) = delete;
  StderrCapture& operator=(const StderrCapture&) = delete;
  std::string Take() {
    if (file_ == nullptr) return text_;
    std::fflush(stderr);
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
    std::rewind(file_);
    int c = 0;
    while ((c = std::fgetc(file_)) != EOF) text_ += static_cast<char>(c);
    std::fclose(file_);
    file_ = nullptr;
    return text_;
  }

 private:
  std::FILE* file_ = nullptr;
  int saved_ = -1;
  std::string text_;
};

inline float Peak(const float* samples, std::size_t count) {
  float peak = 0;
  for (std::size_t i = 0; i < count; ++i) peak = std::max(peak, std::fabs(samples[i]));
  return peak;
}

inline float Peak(const std::vector<float>& samples) {
  return Peak(samples.data(), samples.size());
}

}  // namespace tarvel::testing
