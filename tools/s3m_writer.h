// Writes Scream Tracker 3 modules (.s3m) from plain data: 8-bit samples, 64-row patterns, an order
// list. Used by the tune generator and by the tests' small fixtures. Header only, so a generator
// needs nothing but this file.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tarvel::s3m {

inline constexpr int kRows = 64;
inline constexpr int kMaxChannels = 16;  // the PCM channels left 1-8 and right 1-8
inline constexpr std::uint8_t kNoNote = 255;
inline constexpr std::uint8_t kNoteCut = 254;
inline constexpr std::uint8_t kNoVolume = 255;
inline constexpr std::uint8_t kOrderEnd = 255;

// Effect letters as the format numbers them: A = 1 ... Z = 26.
constexpr std::uint8_t Effect(char letter) {
  return static_cast<std::uint8_t>(letter - 'A' + 1);
}

// A note: octave in the high nibble, semitone (0 = C) in the low one. Octave 4 plays a sample at
// its own rate (its C2Spd).
constexpr std::uint8_t Note(int octave, int semitone) {
  return static_cast<std::uint8_t>((octave << 4) | semitone);
}

struct Sample {
  std::string name;
  std::vector<std::uint8_t> data;  // unsigned 8-bit, 128 = silence
  bool loop = false;
  std::uint32_t loop_begin = 0;
  std::uint32_t loop_end = 0;
  std::uint8_t volume = 64;
  std::uint32_t c2spd = 8363;
};

struct Cell {
  std::uint8_t note = kNoNote;
  std::uint8_t instrument = 0;  // 1-based, 0 = none
  std::uint8_t volume = kNoVolume;
  std::uint8_t effect = 0;
  std::uint8_t info = 0;
};

struct Pattern {
  std::array<std::array<Cell, kMaxChannels>, kRows> rows{};
};

struct Module {
  std::string title;
  int channels = 4;
  std::array<std::uint8_t, kMaxChannels> pan{};  // 0 (left) .. 15 (right) per channel
  std::uint8_t global_volume = 64;
  std::uint8_t speed = 6;
  std::uint8_t tempo = 125;
  std::uint8_t master_volume = 48;  // the mixing volume, 16..127
  std::vector<Sample> samples;
  std::vector<Pattern> patterns;
  std::vector<std::uint8_t> orders;
};

namespace detail {

inline void Put16(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) {
  out[at] = static_cast<std::uint8_t>(v & 0xff);
  out[at + 1] = static_cast<std::uint8_t>((v >> 8) & 0xff);
}

inline void Put32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) {
  Put16(out, at, v & 0xffff);
  Put16(out, at + 2, v >> 16);
}

inline void PutText(std::vector<std::uint8_t>& out, std::size_t at, const std::string& text,
                    std::size_t room) {
  for (std::size_t i = 0; i < text.size() && i + 1 < room; ++i)
    out[at + i] = static_cast<std::uint8_t>(text[i]);
}

// Pads to the next 16-byte paragraph and returns its number, as the format's pointers count.
inline std::uint32_t Paragraph(std::vector<std::uint8_t>& out) {
  out.resize((out.size() + 15) / 16 * 16, 0);
  return static_cast<std::uint32_t>(out.size() / 16);
}

inline std::vector<std::uint8_t> PackPattern(const Pattern& pattern, int channels) {
  std::vector<std::uint8_t> packed(2, 0);
  for (const auto& row : pattern.rows) {
    for (int ch = 0; ch < channels; ++ch) {
      const Cell& c = row[static_cast<std::size_t>(ch)];
      std::uint8_t what = static_cast<std::uint8_t>(ch);
      if (c.note != kNoNote || c.instrument != 0) what |= 32;
      if (c.volume != kNoVolume) what |= 64;
      if (c.effect != 0) what |= 128;
      if ((what & 0xe0) == 0) continue;
      packed.push_back(what);
      if ((what & 32) != 0) {
        packed.push_back(c.note);
        packed.push_back(c.instrument);
      }
      if ((what & 64) != 0) packed.push_back(c.volume);
      if ((what & 128) != 0) {
        packed.push_back(c.effect);
        packed.push_back(c.info);
      }
    }
    packed.push_back(0);  // end of row
  }
  Put16(packed, 0, static_cast<std::uint32_t>(packed.size()));
  return packed;
}

}  // namespace detail

// The module as a file: header, orders, pointers and panning; then the sample headers, the packed
// patterns and the sample data, each starting on a paragraph.
inline std::vector<std::uint8_t> Write(const Module& m) {
  using detail::Put16;
  using detail::Put32;
  const int channels = std::clamp(m.channels, 1, kMaxChannels);
  std::vector<std::uint8_t> orders = m.orders;
  if (orders.empty() || orders.back() != kOrderEnd) orders.push_back(kOrderEnd);
  if (orders.size() % 2 != 0) orders.push_back(kOrderEnd);  // the order count is kept even
  const std::size_t samples = m.samples.size();
  const std::size_t patterns = m.patterns.size();

  std::vector<std::uint8_t> out(0x60 + orders.size() + 2 * samples + 2 * patterns + 32, 0);
  detail::PutText(out, 0x00, m.title, 28);
  out[0x1c] = 0x1a;
  out[0x1d] = 16;  // a Scream Tracker 3 module
  Put16(out, 0x20, static_cast<std::uint32_t>(orders.size()));
  Put16(out, 0x22, static_cast<std::uint32_t>(samples));
  Put16(out, 0x24, static_cast<std::uint32_t>(patterns));
  Put16(out, 0x28, 0x1320);  // as written by version 3.20
  Put16(out, 0x2a, 2);       // samples are unsigned
  out[0x2c] = 'S';
  out[0x2d] = 'C';
  out[0x2e] = 'R';
  out[0x2f] = 'M';
  out[0x30] = m.global_volume;
  out[0x31] = m.speed;
  out[0x32] = m.tempo;
  out[0x33] = static_cast<std::uint8_t>(0x80 | std::clamp<int>(m.master_volume, 16, 127));
  out[0x34] = 0;
  out[0x35] = 252;  // the panning table below is used
  for (int ch = 0; ch < 32; ++ch) {
    // Channels alternate left and right PCM voices; the rest are off.
    std::uint8_t setting = 255;
    if (ch < channels) setting = static_cast<std::uint8_t>((ch % 2 == 0 ? 0 : 8) + ch / 2);
    out[0x40 + static_cast<std::size_t>(ch)] = setting;
  }
  std::copy(orders.begin(), orders.end(), out.begin() + 0x60);
  const std::size_t sample_ptrs = 0x60 + orders.size();
  const std::size_t pattern_ptrs = sample_ptrs + 2 * samples;
  const std::size_t pan_table = pattern_ptrs + 2 * patterns;
  for (int ch = 0; ch < channels; ++ch)
    out[pan_table + static_cast<std::size_t>(ch)] =
        static_cast<std::uint8_t>(0x20 | (m.pan[static_cast<std::size_t>(ch)] & 15));

  std::vector<std::size_t> sample_headers;
  for (std::size_t i = 0; i < samples; ++i) {
    Put16(out, sample_ptrs + 2 * i, detail::Paragraph(out));
    sample_headers.push_back(out.size());
    out.resize(out.size() + 80, 0);
  }
  for (std::size_t i = 0; i < patterns; ++i) {
    Put16(out, pattern_ptrs + 2 * i, detail::Paragraph(out));
    std::vector<std::uint8_t> packed = detail::PackPattern(m.patterns[i], channels);
    out.insert(out.end(), packed.begin(), packed.end());
  }
  for (std::size_t i = 0; i < samples; ++i) {
    const Sample& s = m.samples[i];
    const std::uint32_t data = detail::Paragraph(out);
    out.insert(out.end(), s.data.begin(), s.data.end());
    const std::size_t h = sample_headers[i];
    out[h] = 1;  // a sample
    detail::PutText(out, h + 1, s.name.substr(0, 8) + ".smp", 13);
    out[h + 0x0d] = static_cast<std::uint8_t>(data >> 16);
    Put16(out, h + 0x0e, data & 0xffff);
    const auto length = static_cast<std::uint32_t>(s.data.size());
    Put32(out, h + 0x10, length);
    Put32(out, h + 0x14, s.loop ? std::min(s.loop_begin, length) : 0);
    Put32(out, h + 0x18, s.loop ? std::min(s.loop_end, length) : 0);
    out[h + 0x1c] = std::min<std::uint8_t>(s.volume, 64);
    out[h + 0x1f] = s.loop ? 1 : 0;
    Put32(out, h + 0x20, s.c2spd);
    detail::PutText(out, h + 0x30, s.name, 28);
    out[h + 0x4c] = 'S';
    out[h + 0x4d] = 'C';
    out[h + 0x4e] = 'R';
    out[h + 0x4f] = 'S';
  }
  return out;
}

}  // namespace tarvel::s3m
