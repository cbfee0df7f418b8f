// Frames that repeat the one before, written into an H.264 stream without the encoder. A P picture
// whose one slice skips every macroblock decodes as its reference again, exactly; x264 spends as
// long on a repeated frame as on one that changed, and a fifth of the show's frames repeat the one
// before. Only for streams of the shape x264 writes at our settings: CAVLC, picture order by frame
// number (POC type 2), one reference frame, progressive frames. Plain bit work on Annex B units
// (start codes, emulation prevention), without FFmpeg.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#pragma GCC visibility push(hidden)

namespace tarvel::ffmpeg {

// What a repeat and the renumbering of the encoder's pictures need of the parameter sets.
struct H264Shape {
  int log2_max_frame_num = 4;
  int macroblocks = 0;
  int pps_id = 0;
  bool ref_count_override = false;  // the picture parameters' default is not one reference
  bool deblocking_control = false;  // slices say whether they are deblocked
};

// The shape of a stream from its parameter sets (Annex B units, as x264 writes its global header),
// or nothing when a repeat can't be written into it.
std::optional<H264Shape> ReadH264Shape(std::span<const std::uint8_t> headers);

// The frame numbers of a stream whose encoder never saw the repeats: each of its pictures gets the
// number that follows the pictures written before it. Give each access unit in the order written.
class FrameNumbering {
 public:
  explicit FrameNumbering(const H264Shape& shape) : shape_(shape) {}
  // The encoder's access unit, its slices renumbered (its size may change by the bytes that keep
  // start codes out of it). False when a slice can't be read.
  bool Renumber(std::vector<std::uint8_t>& unit);
  // A repeat, numbered next.
  std::vector<std::uint8_t> NextRepeat();

 private:
  H264Shape shape_;
  unsigned last_ref_ = 0;  // the frame_num of the last reference picture written
};

}  // namespace tarvel::ffmpeg

#pragma GCC visibility pop
