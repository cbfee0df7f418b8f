// The raster-scan composer: scan slots, row copies and runs of whole refreshes.
#include "display/scan_composer.h"

#include <algorithm>
#include <cstring>

namespace tarvel {

void DisplayedRow(const std::uint8_t* row, int bk_colour, std::uint8_t* out) {
  const auto bk = static_cast<std::uint8_t>(bk_colour & 0x0F);
  for (int x = 0; x < kScreenWidth; ++x) {
    const std::uint8_t v = row[x] & 0x0F;
    out[x] = v == 0 ? bk : v;
  }
}

void DisplayedFrame(std::uint8_t* out) {
  const std::uint8_t* pixels = FramePixels();
  const int bk = GetBkColor();
  for (std::size_t at = 0; at < kScreenPixels; at += kScreenWidth) {
    DisplayedRow(pixels + at, bk, out + at);
  }
}

void ScanComposer::DrawRows(int first, int last, const std::uint8_t* pixels,
                            const std::uint64_t* row_versions, int bk_colour) {
  // Most rows of most refreshes are what the picture's row already holds: those are left.
  for (int y = first; y <= last; ++y) {
    const auto row = static_cast<std::size_t>(y);
    const std::uint64_t key = RowKey(row_versions[row], bk_colour);
    if (picture_.rows[row] == key) continue;
    const std::size_t at = row * kScreenWidth;
    DisplayedRow(pixels + at, bk_colour, picture_.pixels.data() + at);
    picture_.rows[row] = key;
  }
}

void ScanComposer::HandOn(std::uint64_t first, std::uint64_t count, RefreshSink& sink) {
  sink.OnRefreshes(first, count, picture_);
  if (!picture_.Whole()) picture_ = ComposedScreen();
}

void ScanComposer::Span(std::uint64_t /*begin_ms*/, std::uint64_t end_ms,
                        const std::uint8_t* pixels, const std::uint64_t* row_versions,
                        int bk_colour, RefreshSink& sink) {
  // Spans follow each other without gaps (show time is the sum of the delays); were there one,
  // its slots would show the screen of the span after it.
  const std::uint64_t end = FirstScanSlotAt(end_ms);
  while (next_slot_ < end) {
    const std::uint64_t refresh = next_slot_ / kScanLines;
    const auto row = static_cast<int>(next_slot_ % kScanLines);
    const std::uint64_t refresh_start = refresh * kScanLines;
    if (row >= kScreenHeight) {  // the blanking: nothing is drawn
      next_slot_ = std::min(end, refresh_start + kScanLines);
      continue;
    }
    if (row == 0 && end >= refresh_start + kScreenHeight) {
      // Whole refreshes: the same picture in each of them.
      const std::uint64_t count = (end - refresh_start - kScreenHeight) / kScanLines + 1;
      DrawRows(0, kScreenHeight - 1, pixels, row_versions, bk_colour);
      HandOn(refresh, count, sink);
      next_slot_ = std::min(end, refresh_start + count * kScanLines);
      continue;
    }
    const std::uint64_t stop = std::min(end, refresh_start + kScreenHeight);
    const int last = static_cast<int>(stop - refresh_start) - 1;
    DrawRows(row, last, pixels, row_versions, bk_colour);
    next_slot_ = stop;
    if (last == kScreenHeight - 1) HandOn(refresh, 1, sink);
  }
}

void ScanComposer::Finish(const std::uint8_t* pixels, const std::uint64_t* row_versions,
                          int bk_colour, RefreshSink& sink) {
  const auto row = static_cast<int>(next_slot_ % kScanLines);
  if (row == 0 || row >= kScreenHeight) return;  // no refresh under way
  DrawRows(row, kScreenHeight - 1, pixels, row_versions, bk_colour);
  HandOn(next_slot_ / kScanLines, 1, sink);
  next_slot_ = (next_slot_ / kScanLines) * kScanLines + kScreenHeight;
}

}  // namespace tarvel
