// The flash analysis: cells measured where rows changed, transitions per cell, and the windows
// judged over every field position with a summed-area table.
#include "display/flash_analysis.h"

#include <algorithm>

namespace tarvel {
namespace {

// Counts swings in luminance and in red in 8x8 cells and reports the one-second windows in which
// too much of some field swings too often. Add feeds a run of equal refreshes to Measure, which
// steps a tracker per cell and kind and has Record store each transition in the cell's ring and
// move judge_until. Judge then counts those rings per window, and LargestField finds the worst
// field position. Refreshes must come in order without gaps, and Finish must follow the last one;
// FlashBursts joins the finished report's windows.
constexpr std::size_t kCells = std::size_t{kCellColumns} * kCellRows;
constexpr std::size_t kRing = 64;  // more than any window can hold: one transition a refresh
constexpr int kCellPixels = kFlashCell * kFlashCell;

// Cells covering more than a quarter of the field.
constexpr bool MoreThanAQuarter(int cells) {
  // A field is 34080 pixels and a cell 64, so 134 cells pass and 133 do not.
  return cells * kCellPixels * 4 > kFieldWidth * kFieldHeight;
}

}  // namespace

// The lower bound of 1 makes sure that a cell counted in JudgeKind has a ring entry to read; the
// upper bound stays within the 64 ring slots that Record looks back over.
FlashAnalyser::FlashAnalyser(int transitions)
    : reported_(std::clamp(transitions, 1, kWindowRefreshes)),
      kinds_{{{kGeneralSwing, {}, {}, {}, {}}, {kRedSwing, {}, {}, {}, {}}}},
      row_keys_(kScreenHeight, ComposedScreen::kNotDrawn),
      shown_(kScreenPixels),
      row_sums_(std::size_t{kScreenHeight} * kCellColumns),
      counts_(kCells),
      table_(std::size_t{kCellColumns + 1} * (kCellRows + 1)) {
  for (Kind& k : kinds_) {
    k.trackers.resize(kCells);
    k.events.resize(kCells * kRing);
    k.event_count.resize(kCells);
    k.event_head.resize(kCells);
  }
}

void FlashAnalyser::OnRefreshes(std::uint64_t first, std::uint64_t count, ComposedScreen& picture) {
  Add(first, count, picture.pixels.data(), picture.rows.data(), PaletteWithoutBackground());
}

void FlashAnalyser::Add(std::uint64_t first, std::uint64_t count, const std::uint8_t* pixels,
                        const std::uint64_t* row_keys, const ScreenPalette& palette) {
  if (count == 0) return;
  // The same picture in every refresh of the run: trackers fed the same value again do not
  // change, so it is measured once.
  Measure(first, pixels, row_keys, palette);
  next_refresh_ = first + count;
  // The windows that end within the run, skipping those no transitions can make fail.
  std::int64_t until = -1;
  for (const Kind& k : kinds_) until = std::max(until, k.judge_until);
  while (next_window_ + kWindowRefreshes <= next_refresh_) {
    // With nothing left that could fail, jumps to the first window that is not yet complete: after
    // refresh 99, next_refresh_ is 100 and the next window is 41, which still needs refresh 100.
    if (static_cast<std::int64_t>(next_window_) > until) {
      next_window_ = next_refresh_ - kWindowRefreshes + 1;
      break;
    }
    Judge(next_window_++);
  }
}

void FlashAnalyser::Finish() {
  while (next_window_ < next_refresh_) Judge(next_window_++);
  // FlashBursts cuts the ends of the last windows at this count.
  report_.refreshes = next_refresh_;
}

void FlashAnalyser::Measure(std::uint64_t refresh, const std::uint8_t* pixels,
                            const std::uint64_t* row_keys, const ScreenPalette& palette) {
  // A new palette can change a cell's colour while its indices and row keys stay the same, so
  // everything is measured again.
  const bool all = !measured_ ||
                   !std::equal(palette.begin(), palette.end(), palette_.begin(),
                               [](Rgb a, Rgb b) { return a.r == b.r && a.g == b.g && a.b == b.b; });
  if (all) {
    palette_ = palette;
    for (std::size_t i = 0; i < colours_.size(); ++i) colours_[i] = Linearised(palette[i]);
  }
  measured_ = true;
  std::array<bool, kCellRows> bands{};
  for (int y = 0; y < kScreenHeight; ++y) {
    const auto row = static_cast<std::size_t>(y);
    if (!all && row_keys != nullptr && row_keys[row] != ComposedScreen::kNotDrawn &&
        row_keys[row] == row_keys_[row])
      continue;
    row_keys_[row] = row_keys != nullptr ? row_keys[row] : ComposedScreen::kNotDrawn;
    // A row drawn again often holds what it held: a sprite put back where it was.
    const std::uint8_t* p = pixels + row * kScreenWidth;
    std::uint8_t* kept = shown_.data() + row * kScreenWidth;
    if (!all && std::equal(p, p + kScreenWidth, kept)) continue;
    std::copy(p, p + kScreenWidth, kept);
    // Only bands of cells with a changed row are averaged again; the sums of their unchanged rows
    // are still in row_sums_.
    bands[row / kFlashCell] = true;
    for (std::size_t cx = 0; cx < kCellColumns; ++cx) {
      LinearRgb sum;
      for (int x = 0; x < kFlashCell; ++x) {
        const LinearRgb& c = colours_[*p++ & 0x0F];
        sum.r += c.r, sum.g += c.g, sum.b += c.b;
      }
      row_sums_[row * kCellColumns + cx] = sum;
    }
  }
  for (std::size_t cy = 0; cy < kCellRows; ++cy) {
    if (!bands[cy]) continue;
    for (std::size_t cx = 0; cx < kCellColumns; ++cx) {
      LinearRgb mean;
      for (std::size_t y = cy * kFlashCell; y < (cy + 1) * kFlashCell; ++y) {
        const LinearRgb& s = row_sums_[y * kCellColumns + cx];
        mean.r += s.r, mean.g += s.g, mean.b += s.b;
      }
      constexpr float kScale = 1.0F / kCellPixels;
      mean.r *= kScale, mean.g *= kScale, mean.b *= kScale;
      const std::size_t cell = cy * kCellColumns + cx;
      const bool red = SaturatedRed(mean);
      Kind& general = kinds_[0];
      if (general.trackers[cell].Step(RelativeLuminance(mean), red, general.rule))
        Record(general, cell, refresh);
      Kind& reds = kinds_[1];
      if (reds.trackers[cell].Step(RedMeasure(mean), red, reds.rule)) Record(reds, cell, refresh);
    }
  }
}

void FlashAnalyser::Record(Kind& kind, std::size_t cell, std::uint64_t refresh) {
  std::uint32_t* ring = kind.events.data() + cell * kRing;
  std::uint8_t& head = kind.event_head[cell];
  std::uint8_t& count = kind.event_count[cell];
  ring[head] = static_cast<std::uint32_t>(refresh);
  head = static_cast<std::uint8_t>((head + 1) % kRing);
  if (count < kRing) ++count;
  if (count < reported_) return;
  // The windows that hold this transition and enough before it may be reported.
  const std::uint32_t earliest = ring[(head + kRing - static_cast<std::size_t>(reported_)) % kRing];
  if (refresh - earliest < kWindowRefreshes)
    kind.judge_until = std::max(kind.judge_until, static_cast<std::int64_t>(earliest));
}

void FlashAnalyser::Judge(std::uint64_t first_refresh) {
  JudgeKind(kinds_[0], FlashKind::kGeneral, first_refresh);
  JudgeKind(kinds_[1], FlashKind::kRed, first_refresh);
}

void FlashAnalyser::JudgeKind(Kind& kind, FlashKind which, std::uint64_t first_refresh) {
  if (static_cast<std::int64_t>(first_refresh) > kind.judge_until) return;
  // Transitions of each cell within the window; none after it has happened yet.
  for (std::size_t cell = 0; cell < kCells; ++cell) {
    const std::uint32_t* ring = kind.events.data() + cell * kRing;
    const std::size_t head = kind.event_head[cell];
    std::uint8_t n = 0;
    while (n < kind.event_count[cell] && ring[(head + kRing - 1 - n) % kRing] >= first_refresh) ++n;
    counts_[cell] = n;
  }
  const int failing = LargestField(reported_);
  if (!MoreThanAQuarter(failing)) return;
  // Raises the number until its cells no longer cover enough; this ends because a cell holds at
  // most 64, and a higher number finds none.
  int transitions = reported_;
  while (MoreThanAQuarter(LargestField(transitions + 1))) ++transitions;
  // A window that fails is measured by the cells that fail it.
  const int counted = transitions >= kFailingTransitions && reported_ < kFailingTransitions
                          ? LargestField(kFailingTransitions)
                          : failing;
  // The searched field of 540 cells is 34560 pixels, more than the 34080 divided by, hence the cap
  // at 1.
  const double area =
      std::min(1.0, static_cast<double>(counted * kCellPixels) / (kFieldWidth * kFieldHeight));
  // Where the counted transitions are: those of the cells that hold enough of them.
  std::uint64_t first = ~std::uint64_t{0}, last = 0;
  // Looks over the whole screen, not only at the worst field, so the range may span flashes in
  // different places.
  for (std::size_t cell = 0; cell < kCells; ++cell) {
    const std::size_t n = counts_[cell];
    if (n < static_cast<std::size_t>(reported_)) continue;
    const std::uint32_t* ring = kind.events.data() + cell * kRing;
    const std::size_t head = kind.event_head[cell];
    first = std::min<std::uint64_t>(first, ring[(head + kRing - n) % kRing]);
    last = std::max<std::uint64_t>(last, ring[(head + kRing - 1) % kRing]);
  }
  report_.windows.push_back({first_refresh, which, transitions, area, first, last});
}

// Needs counts_ filled for the window. Each table entry holds the number of qualifying cells above
// and to the left, so a field costs four reads at its corners instead of 540 cells; the table's
// first row and column stay 0 from construction.
int FlashAnalyser::LargestField(int n) {
  constexpr std::size_t w = kCellColumns + 1;
  for (std::size_t cy = 0; cy < kCellRows; ++cy) {
    int row = 0;
    for (std::size_t cx = 0; cx < kCellColumns; ++cx) {
      row += counts_[cy * kCellColumns + cx] >= n ? 1 : 0;
      table_[(cy + 1) * w + cx + 1] = table_[cy * w + cx + 1] + row;
    }
  }
  int most = 0;
  for (std::size_t y = 0; y + kFieldCellRows <= kCellRows; ++y) {
    for (std::size_t x = 0; x + kFieldCellColumns <= kCellColumns; ++x) {
      const std::size_t y2 = y + kFieldCellRows, x2 = x + kFieldCellColumns;
      most = std::max(
          most, table_[y2 * w + x2] - table_[y * w + x2] - table_[y2 * w + x] + table_[y * w + x]);
    }
  }
  return most;
}

std::vector<FlashBurst> FlashBursts(const FlashReport& report) {
  std::vector<FlashBurst> bursts;
  for (const FlashKind kind : {FlashKind::kGeneral, FlashKind::kRed}) {
    FlashBurst* open = nullptr;
    for (const FlashWindow& w : report.windows) {
      if (w.kind != kind) continue;
      // With 100 refreshes analysed, window 70 ends at 100 rather than 130; the inner max keeps
      // the burst at least one refresh long if Finish has not set the count.
      const std::uint64_t end = std::min(w.first_refresh + kWindowRefreshes,
                                         std::max(report.refreshes, w.first_refresh + 1));
      // Relies on windows being in order of first refresh; a window starting right at the end
      // touches and joins.
      if (open != nullptr && w.first_refresh <= open->end_refresh) {
        open->end_refresh = std::max(open->end_refresh, end);
        open->transitions = std::max(open->transitions, w.transitions);
        open->area = std::max(open->area, w.area);
        open->first_transition = std::min(open->first_transition, w.first_transition);
        open->last_transition = std::max(open->last_transition, w.last_transition);
        continue;
      }
      bursts.push_back({w.first_refresh, end, kind, w.transitions, w.area, w.first_transition,
                        w.last_transition});
      // Taken anew after each push_back, which may move the bursts; it starts as null for each
      // kind so that red never joins general.
      open = &bursts.back();
    }
  }
  // Stable, so general stays before red where both start at the same refresh.
  std::stable_sort(bursts.begin(), bursts.end(), [](const FlashBurst& a, const FlashBurst& b) {
    return a.first_refresh < b.first_refresh;
  });
  return bursts;
}

}  // namespace tarvel
