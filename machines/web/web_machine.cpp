// The browser machine. A wait never sleeps per Delay: browser timers are coarse (4 ms and more)
// and the greetings alone wait 1 ms some 39,000 times. Instead a wait whose deadline has passed
// returns at once, and one that has not shows the picture and hands the page back to the browser
// until its next animation frame (Asyncify unwinds the show's stack and resumes it there). So at
// each frame the show runs through every Delay that has ended by the clock, and the display
// composes the raster scan. Deadlines are absolute (the Pacer): overshoot never adds up.
//
// A hidden page gets no animation frames. The show pauses while the page is hidden: the time it
// was hidden moves every later deadline by as much (the Pacer's Postpone), so once visible again
// the show goes on where it stood, on time, instead of racing through what it missed. Any other
// stall of more than the Pacer's limit (a debugger, a frozen page) re-anchors the same way.
//
// Depends on the run's end request, display/ (the shown screen, the palette) and player/ (the
// Pacer); the page's side is web_library.js.
#include "machines/web/web_machine.h"

#include <emscripten.h>

#include <algorithm>

#include "display/frame_rule.h"
#include "display/placement.h"
#include "display/scaling.h"
#include "display/scan_composer.h"
#include "display/shown_screen.h"
#include "machines/web/web_audio.h"
#include "platform/runtime/run.h"
#include "player/pacing.h"

extern "C" {
void tarvel_wait_frame();
void tarvel_yield(int ms);
void tarvel_present(const std::uint8_t* rgba, double show_ms);
void tarvel_snapshot(double show_ms, const std::uint8_t* indices, const std::uint32_t* palette,
                     int same);
int tarvel_take_key(int* code_scan, double* at_ms);
void tarvel_frame(double show_ms, double refresh, double wall_ms);
void tarvel_wait_ended(double end_ms, double wall_ms, double late_ms);
void tarvel_reanchored(double show_ms, double behind_ms);
void tarvel_key_arrived(int code_scan, double show_ms);
void tarvel_screen(int open);
double tarvel_hidden_ms();
void tarvel_ended(int code);
}

namespace tarvel {
namespace {

Nanos Now() {
  return static_cast<Nanos>(emscripten_get_now() * 1e6);
}

// In headless runs the page gets a turn this often, to show where the show is and stay
// responsive.
constexpr Nanos kHeadlessTurn = 100 * kMillisecond;

class WebMachine final : public Machine {
 public:
  explicit WebMachine(const WebMachineOptions& options)
      : options_(options),
        pacer_(options.speed),
        screen_(options.headless ? DisplayRule::kFrame : DisplayRule::kScan,
                options.reduce_flashes ? ShowFlashHolds() : std::span<const RefreshSpan>{}),
        rgba_(kScreenPixels * 4) {}
  ~WebMachine() override { Shutdown(); }

  bool OpenScreen() override {
    tarvel_screen(1);
    return true;
  }
  void CloseScreen() override { tarvel_screen(0); }
  void Wait(std::uint64_t begin_ms, std::uint64_t end_ms) override;
  void TakeKeys(std::vector<TypedKey>& keys) override;
  void Shutdown() override { audio_.Close(); }
  AudioOutput* audio_output() override { return options_.headless ? nullptr : &audio_; }

 private:
  void TakeSnapshots(std::uint64_t begin_ms, std::uint64_t end_ms);
  // The picture (displayed indices) through the palette into rgba_.
  void ToRgba(const std::uint8_t* picture);
  static PackedPalette RgbaPalette();
  void Present(std::uint64_t show_us);
  // The Pacer moved its anchor by `behind` at show time show_ms.
  void Reanchored(std::uint64_t show_ms, Nanos behind);
  double WallMs(Nanos now) const { return static_cast<double>(now - first_wait_) / 1e6; }

  WebMachineOptions options_;
  Pacer pacer_;
  ShownScreen screen_;
  std::vector<std::uint8_t> rgba_;
  std::vector<std::uint8_t> frame_;          // a frame-rule picture for the snapshots
  std::vector<std::uint8_t> last_snapshot_;  // the picture and palette of the latest snapshot
  PackedPalette last_snapshot_palette_{};
  std::size_t next_snapshot_ = 0;
  std::uint64_t shown_serial_ = 0;
  Nanos first_wait_ = 0;
  Nanos last_turn_ = 0;
  WebAudioOutput audio_;
};

PackedPalette WebMachine::RgbaPalette() {
  // Bytes red, green, blue, alpha: a canvas's ImageData (WebAssembly is little-endian).
  return PackPalette(PaletteWithoutBackground(), PixelLayout{0, 8, 16});
}

void WebMachine::ToRgba(const std::uint8_t* picture) {
  ScaleRow(picture, static_cast<int>(kScreenPixels), 1, RgbaPalette(),
           reinterpret_cast<std::uint32_t*>(rgba_.data()));
}

void WebMachine::TakeSnapshots(std::uint64_t begin_ms, std::uint64_t end_ms) {
  const auto& at = options_.snapshot_at;
  while (next_snapshot_ < at.size() && at[next_snapshot_] < begin_ms) ++next_snapshot_;
  if (next_snapshot_ >= at.size() || !SpanCovers(begin_ms, end_ms, at[next_snapshot_])) return;
  frame_.resize(kScreenPixels);
  DisplayedFrame(frame_.data());
  // The page keeps each picture once (as a palette PNG, as natively): one the same as the latest
  // snapshot's is said to be.
  const PackedPalette palette = RgbaPalette();
  bool same = frame_ == last_snapshot_ && palette == last_snapshot_palette_;
  if (!same) {
    last_snapshot_ = frame_;
    last_snapshot_palette_ = palette;
  }
  while (next_snapshot_ < at.size() && SpanCovers(begin_ms, end_ms, at[next_snapshot_])) {
    tarvel_snapshot(static_cast<double>(at[next_snapshot_]), frame_.data(), palette.data(),
                    same ? 1 : 0);
    same = true;
    ++next_snapshot_;
  }
}

void WebMachine::Present(std::uint64_t show_us) {
  const ShownPicture picture = screen_.At(show_us);
  if (picture.pixels == nullptr || picture.serial == shown_serial_) return;
  ToRgba(picture.pixels);
  tarvel_present(rgba_.data(), static_cast<double>(show_us) / 1000.0);
  shown_serial_ = picture.serial;
}

void WebMachine::Reanchored(std::uint64_t show_ms, Nanos behind) {
  first_wait_ += behind;
  tarvel_reanchored(static_cast<double>(show_ms), static_cast<double>(behind) / 1e6);
}

void WebMachine::Wait(std::uint64_t begin_ms, std::uint64_t end_ms) {
  Nanos now = Now();
  screen_.Span(begin_ms, end_ms);
  TakeSnapshots(begin_ms, end_ms);
  if (options_.headless) {
    if (now - last_turn_ >= kHeadlessTurn) {
      Present(end_ms * 1000);
      tarvel_yield(0);
      last_turn_ = Now();
    }
    return;
  }
  if (!pacer_.anchored()) first_wait_ = now - pacer_.WallSpan(begin_ms);
  const Nanos late = pacer_.anchored() ? now - pacer_.DeadlineOf(end_ms) : 0;
  Nanos deadline = pacer_.StartWait(now, begin_ms, end_ms);
  if (late > kStallLimit) Reanchored(end_ms, late);
  while (now < deadline) {
    if (EndRequested() != 0) return;
    const std::uint64_t show_us = pacer_.ShowTimeAt(now);
    Present(show_us);
    tarvel_frame(static_cast<double>(show_us) / 1000.0,
                 static_cast<double>(LatestRefreshFinishedBy(show_us)), WallMs(now));
    tarvel_wait_frame();
    now = Now();
    if (const double hidden_ms = tarvel_hidden_ms(); hidden_ms > 0) {
      const auto by = static_cast<Nanos>(hidden_ms * 1e6);
      pacer_.Postpone(by);
      first_wait_ += by;
    }
    const Nanos behind = now - pacer_.DeadlineOf(end_ms);
    if (pacer_.ReanchorIfStalled(now, end_ms)) Reanchored(end_ms, behind);
    deadline = pacer_.DeadlineOf(end_ms);
  }
  // Lateness in wall time past the deadline, whatever the speed.
  tarvel_wait_ended(static_cast<double>(end_ms), WallMs(now),
                    static_cast<double>(now - deadline) / 1e6);
}

void WebMachine::TakeKeys(std::vector<TypedKey>& keys) {
  int code_scan = 0;
  double at_ms = 0;
  while (tarvel_take_key(&code_scan, &at_ms) != 0) {
    const KeyStroke key{static_cast<std::uint8_t>(code_scan & 0xff),
                        static_cast<std::uint8_t>((code_scan >> 8) & 0xff)};
    const auto at = static_cast<Nanos>(at_ms * 1e6);
    keys.push_back(TypedKey{key, pacer_.ShowTimeAt(at) / 1000});
    tarvel_key_arrived(code_scan, static_cast<double>(keys.back().t_ms));
  }
}

}  // namespace

std::unique_ptr<Machine> MakeWebMachine(const WebMachineOptions& options) {
  return std::make_unique<WebMachine>(options);
}

void LetBrowserRun(int ms) {
  tarvel_yield(ms);
}

void ReportShowEnded(int code) {
  tarvel_ended(code);
}

}  // namespace tarvel

// Where the picture goes on a target of w x h device pixels (display/placement.h): out receives
// x, y, w, h, the whole-factor prescale and 1 when a linear step follows it.
extern "C" EMSCRIPTEN_KEEPALIVE void tarvel_place(int w, int h, int fill, int* out) {
  const tarvel::Placement p =
      tarvel::PlacePicture(w, h, fill != 0 ? tarvel::Fit::kFill : tarvel::Fit::kInteger);
  out[0] = p.rect.x;
  out[1] = p.rect.y;
  out[2] = p.rect.w;
  out[3] = p.rect.h;
  out[4] = p.prescale;
  out[5] = p.filter == tarvel::Filter::kNearest ? 0 : 1;
}
