// Repeated frames written into the H.264 stream, and the renumbering of the encoder's pictures
// around them (h264_repeats.h).
#include "record/video_module/h264_repeats.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace tarvel::ffmpeg {
namespace {

constexpr int kNalSlice = 1;
constexpr int kNalIdrSlice = 5;
constexpr int kNalSps = 7;
constexpr int kNalPps = 8;
constexpr unsigned kSliceTypeP = 5;  // every slice of the picture is P

// A NAL unit's payload without its emulation prevention bytes, read bit by bit. Reading past the
// end gives zeros and marks the reader bad.
class BitReader {
 public:
  explicit BitReader(std::vector<std::uint8_t> rbsp) : rbsp_(std::move(rbsp)) {}
  unsigned Bit() {
    if (pos_ >= 8 * rbsp_.size()) {
      bad_ = true;
      return 0;
    }
    const unsigned b = (rbsp_[pos_ / 8] >> (7 - pos_ % 8)) & 1u;
    ++pos_;
    return b;
  }
  unsigned Bits(int n) {
    unsigned v = 0;
    for (int i = 0; i < n; ++i) v = (v << 1) | Bit();
    return v;
  }
  unsigned Ue() {
    int zeros = 0;
    while (Bit() == 0 && !bad_) {
      if (++zeros > 31) {
        bad_ = true;
        return 0;
      }
    }
    return ((1u << zeros) - 1) + Bits(zeros);
  }
  int Se() {
    const unsigned k = Ue();
    return (k & 1u) != 0 ? static_cast<int>((k + 1) / 2) : -static_cast<int>(k / 2);
  }
  bool bad() const { return bad_; }
  std::size_t position() const { return pos_; }
  std::vector<std::uint8_t>& rbsp() { return rbsp_; }

 private:
  std::vector<std::uint8_t> rbsp_;
  std::size_t pos_ = 0;
  bool bad_ = false;
};

class BitWriter {
 public:
  void Bit(unsigned b) {
    if (used_ % 8 == 0) bytes_.push_back(0);
    if (b != 0) bytes_.back() |= static_cast<std::uint8_t>(0x80u >> (used_ % 8));
    ++used_;
  }
  void Bits(unsigned v, int n) {
    for (int i = n - 1; i >= 0; --i) Bit((v >> i) & 1u);
  }
  void Ue(unsigned v) {
    const unsigned k = v + 1;
    int bits = 0;
    while ((k >> bits) > 1) ++bits;
    Bits(0, bits);
    Bits(k, bits + 1);
  }
  // rbsp_trailing_bits: a one, then zeros to the byte's end.
  std::vector<std::uint8_t> Finish() {
    Bit(1);
    while (used_ % 8 != 0) Bit(0);
    return std::move(bytes_);
  }

 private:
  std::vector<std::uint8_t> bytes_;
  std::size_t used_ = 0;
};

// The payload of a NAL unit (after its header byte) without emulation prevention bytes.
std::vector<std::uint8_t> Unescape(std::span<const std::uint8_t> payload) {
  std::vector<std::uint8_t> out;
  out.reserve(payload.size());
  int zeros = 0;
  for (const std::uint8_t b : payload) {
    if (zeros >= 2 && b == 3) {
      zeros = 0;
      continue;
    }
    out.push_back(b);
    zeros = b == 0 ? zeros + 1 : 0;
  }
  return out;
}

// Appends a payload with emulation prevention bytes: no 00 00 followed by 00 to 03 inside it.
void AppendEscaped(std::span<const std::uint8_t> rbsp, std::vector<std::uint8_t>& out) {
  int zeros = 0;
  for (const std::uint8_t b : rbsp) {
    if (zeros >= 2 && b <= 3) {
      out.push_back(3);
      zeros = 0;
    }
    out.push_back(b);
    zeros = b == 0 ? zeros + 1 : 0;
  }
}

// One NAL unit of an Annex B stream: where its header byte starts and where it ends.
struct NalSpan {
  std::size_t begin = 0;  // the header byte
  std::size_t end = 0;    // the next start code, or the end
};

std::vector<NalSpan> SplitAnnexB(std::span<const std::uint8_t> s) {
  std::vector<NalSpan> units;
  std::size_t i = 0;
  auto start_code_at = [&](std::size_t at) {
    return at + 2 < s.size() && s[at] == 0 && s[at + 1] == 0 && s[at + 2] == 1;
  };
  while (i + 2 < s.size() && !start_code_at(i)) ++i;
  while (i + 2 < s.size()) {
    const std::size_t begin = i + 3;
    std::size_t j = begin;
    while (j + 2 < s.size() && !start_code_at(j)) ++j;
    std::size_t end = j + 2 < s.size() ? j : s.size();
    // A four-byte start code's leading zero, and any zeros after the unit, are not part of it.
    while (end > begin && s[end - 1] == 0) --end;
    if (end > begin) units.push_back(NalSpan{begin, end});
    i = j;
  }
  return units;
}

// The profiles whose sequence parameters say how chroma is sampled and how deep.
bool HasChromaFormat(unsigned profile) {
  constexpr std::array<unsigned, 13> kProfiles = {100, 110, 122, 244, 44,  83, 86,
                                                  118, 128, 138, 139, 134, 135};
  return std::find(kProfiles.begin(), kProfiles.end(), profile) != kProfiles.end();
}

// From the sequence parameters: false when a repeat can't be written into the stream.
bool ReadSps(BitReader& r, H264Shape& shape) {
  const unsigned profile = r.Bits(8);
  r.Bits(16);  // constraint flags, level
  r.Ue();      // seq_parameter_set_id
  if (HasChromaFormat(profile)) {
    if (r.Ue() == 3 && r.Bit() != 0) return false;  // colour planes coded apart
    r.Ue();                                         // luma bit depth
    r.Ue();                                         // chroma bit depth
    r.Bit();                                        // transform bypass at quantiser 0
    if (r.Bit() != 0) return false;                 // scaling matrices
  }
  shape.log2_max_frame_num = static_cast<int>(r.Ue()) + 4;
  if (r.Ue() != 2) return false;   // picture order by frame number
  if (r.Ue() != 1) return false;   // one reference frame
  if (r.Bit() != 0) return false;  // gaps in frame_num
  const unsigned width = r.Ue() + 1;
  const unsigned height = r.Ue() + 1;
  if (r.Bit() != 1) return false;  // frames only
  shape.macroblocks = static_cast<int>(width * height);
  return !r.bad() && shape.log2_max_frame_num <= 16;
}

bool ReadPps(BitReader& r, H264Shape& shape) {
  shape.pps_id = static_cast<int>(r.Ue());
  r.Ue();                          // seq_parameter_set_id
  if (r.Bit() != 0) return false;  // CABAC
  r.Bit();                         // bottom field picture order
  if (r.Ue() != 0) return false;   // slice groups
  shape.ref_count_override = r.Ue() != 0;
  r.Ue();                          // list 1 references
  if (r.Bit() != 0) return false;  // weighted prediction
  r.Bits(2);                       // weighted bi-prediction
  r.Se();                          // initial quantiser
  r.Se();
  r.Se();  // chroma quantiser offset
  shape.deblocking_control = r.Bit() != 0;
  r.Bit();                         // constrained intra prediction
  if (r.Bit() != 0) return false;  // redundant pictures
  return !r.bad();
}

// The access unit (Annex B) of a repeat: a reference picture with this frame_num.
std::vector<std::uint8_t> RepeatUnit(const H264Shape& shape, unsigned frame_num) {
  BitWriter w;
  w.Ue(0);  // first_mb_in_slice
  w.Ue(kSliceTypeP);
  w.Ue(static_cast<unsigned>(shape.pps_id));
  w.Bits(frame_num, shape.log2_max_frame_num);
  w.Bit(static_cast<unsigned>(shape.ref_count_override));  // num_ref_idx_active_override_flag
  if (shape.ref_count_override) w.Ue(0);                   // one reference
  w.Bit(0);                                                // ref_pic_list_modification_flag_l0
  w.Bit(0);                               // adaptive_ref_pic_marking_mode_flag: the sliding window
  w.Bits(1, 1);                           // slice_qp_delta = 0, as se(v)
  if (shape.deblocking_control) w.Ue(1);  // disable_deblocking_filter_idc: off
  // slice_data: every macroblock skipped. With no neighbour to predict from, the first skips
  // with a zero motion vector, and each after it inherits zero: the reference, copied.
  w.Ue(static_cast<unsigned>(shape.macroblocks));
  const std::vector<std::uint8_t> rbsp = w.Finish();
  std::vector<std::uint8_t> unit = {0, 0, 0, 1, 0x41};  // nal_ref_idc 2, a non-IDR slice
  AppendEscaped(rbsp, unit);
  return unit;
}

}  // namespace

std::optional<H264Shape> ReadH264Shape(std::span<const std::uint8_t> headers) {
  H264Shape shape;
  bool sps = false;
  bool pps = false;
  for (const NalSpan& n : SplitAnnexB(headers)) {
    const int type = headers[n.begin] & 0x1f;
    if (type != kNalSps && type != kNalPps) continue;
    // One of each: a stream with several would need the slice's choice followed.
    if ((type == kNalSps && sps) || (type == kNalPps && pps)) return std::nullopt;
    BitReader r(Unescape(headers.subspan(n.begin + 1, n.end - n.begin - 1)));
    if (type == kNalSps) {
      if (!ReadSps(r, shape)) return std::nullopt;
      sps = true;
    } else {
      if (!ReadPps(r, shape)) return std::nullopt;
      pps = true;
    }
  }
  if (!sps || !pps || shape.macroblocks <= 0) return std::nullopt;
  return shape;
}

bool FrameNumbering::Renumber(std::vector<std::uint8_t>& unit) {
  const unsigned max_frame_num = 1u << shape_.log2_max_frame_num;
  std::vector<std::uint8_t> out;
  out.reserve(unit.size() + 8);
  std::size_t copied = 0;
  bool idr = false;
  bool reference = false;
  bool any_slice = false;
  const unsigned next = (last_ref_ + 1) % max_frame_num;
  for (const NalSpan& n : SplitAnnexB(unit)) {
    const int type = unit[n.begin] & 0x1f;
    if (type != kNalSlice && type != kNalIdrSlice) continue;
    BitReader r(Unescape(std::span(unit).subspan(n.begin + 1, n.end - n.begin - 1)));
    r.Ue();  // first_mb_in_slice
    r.Ue();  // slice_type
    r.Ue();  // pic_parameter_set_id
    const std::size_t at = r.position();
    r.Bits(shape_.log2_max_frame_num);
    if (r.bad()) return false;
    any_slice = true;
    idr = type == kNalIdrSlice;
    reference = (unit[n.begin] & 0x60) != 0;
    const unsigned frame_num = idr ? 0 : next;
    std::vector<std::uint8_t>& rbsp = r.rbsp();
    for (int i = 0; i < shape_.log2_max_frame_num; ++i) {
      const std::size_t bit = at + static_cast<std::size_t>(i);
      const auto mask = static_cast<std::uint8_t>(0x80u >> (bit % 8));
      if (((frame_num >> (shape_.log2_max_frame_num - 1 - i)) & 1u) != 0) {
        rbsp[bit / 8] |= mask;
      } else {
        rbsp[bit / 8] &= static_cast<std::uint8_t>(~mask);
      }
    }
    out.insert(out.end(), unit.begin() + static_cast<std::ptrdiff_t>(copied),
               unit.begin() + static_cast<std::ptrdiff_t>(n.begin + 1));
    AppendEscaped(rbsp, out);
    copied = n.end;
  }
  if (!any_slice) return false;
  out.insert(out.end(), unit.begin() + static_cast<std::ptrdiff_t>(copied), unit.end());
  unit = std::move(out);
  if (idr) {
    last_ref_ = 0;
  } else if (reference) {
    last_ref_ = next;
  }
  return true;
}

std::vector<std::uint8_t> FrameNumbering::NextRepeat() {
  last_ref_ = (last_ref_ + 1) % (1u << shape_.log2_max_frame_num);
  return RepeatUnit(shape_, last_ref_);
}

}  // namespace tarvel::ffmpeg
