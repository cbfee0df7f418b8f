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
// The page's player asks for its controls (web/player.js, and the keys of the window's key table
// typed on the page) at every animation frame; they act through the Transport as the window's
// do, a seek from inside the wait. The machine tells the player its state at every frame and after
// each control, and the chapters and the key help once a run.
//
// Depends on the run's end request, display/ (the shown screen, the palette) and player/ (the
// Pacer, the controls, the Transport); the page's side is web_library.js.
#include "machines/web/web_machine.h"

#include <emscripten.h>

#include <algorithm>
#include <utility>

#include "display/frame_rule.h"
#include "display/placement.h"
#include "display/scaling.h"
#include "display/scan_composer.h"
#include "display/shown_screen.h"
#include "machines/web/web_audio.h"
#include "platform/runtime/run.h"
#include "player/controls.h"
#include "player/pacing.h"
#include "player/transport.h"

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
int tarvel_take_request(char* name, int capacity, double* amount);
void tarvel_player_chapter(const char* name, const char* label, double start_ms, double end_ms);
void tarvel_player_help_line(const char* keys, const char* does);
void tarvel_player_begin(double length_ms);
void tarvel_player_state(double show_ms, int paused, double speed, int volume, int muted,
                         int chapter, int help, double link_ms);
}

namespace tarvel {
namespace {

Nanos Now() {
  return static_cast<Nanos>(emscripten_get_now() * 1e6);
}

// In headless runs the page gets a turn this often, to show where the show is and stay
// responsive.
constexpr Nanos kHeadlessTurn = 100 * kMillisecond;

// The controls typed on the page since the machine's last look (tarvel_key_control).
std::vector<Control>& KeyControls() {
  static std::vector<Control> controls;
  return controls;
}

// The chapters and the key help, to the page's player, with its start.
void BeginPlayer(std::span<const Chapter> chapters, std::uint64_t length_ms) {
  for (const Chapter& c : chapters) {
    const std::string name(c.name);
    const std::string label(c.label);
    tarvel_player_chapter(name.c_str(), label.c_str(), static_cast<double>(c.start_ms),
                          static_cast<double>(c.end_ms));
  }
  for (const ControlHelp& line : ControlHelpLines()) {
    const std::string keys(line.keys);
    const std::string does(line.does);
    tarvel_player_help_line(keys.c_str(), does.c_str());
  }
  tarvel_player_begin(static_cast<double>(length_ms));
}

class WebMachine final : public Machine {
 public:
  explicit WebMachine(const WebMachineOptions& options)
      : options_(options),
        pacer_(options.speed),
        rule_(options.headless ? DisplayRule::kFrame : options.display),
        screen_(rule_, options.reduce_flashes ? ShowFlashHolds() : std::span<const RefreshSpan>{}),
        rgba_(kScreenPixels * 4),
        transport_(pacer_, audio_.shaping(),
                   TransportSetup{.run_speed = options.speed,
                                  .chapters = options.chapters,
                                  .show_length_ms = options.show_length_ms}) {
    KeyControls().clear();
    if (!options.headless) BeginPlayer(options.chapters, options.show_length_ms);
  }
  ~WebMachine() override { Shutdown(); }

  bool OpenScreen() override {
    tarvel_screen(1);
    return true;
  }
  void CloseScreen() override { tarvel_screen(0); }
  void Wait(std::uint64_t begin_ms, std::uint64_t end_ms) override;
  void TakeKeys(std::vector<TypedKey>& keys) override;
  void Jumped(std::uint64_t t_ms) override;
  void ReplayedSpan(std::uint64_t begin_ms, std::uint64_t end_ms) override {
    if (!std::exchange(replayed_spans_, true)) screen_.StartOver();
    screen_.Span(begin_ms, end_ms);
  }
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
  Nanos ShowClock(Nanos now) const { return transport_.ShowClock(now); }
  // The controls asked for since the last look, from the player and the keys; a seek does not
  // return.
  void TakeControls(Nanos now);
  void TakeControl(const Control& control, Nanos now);
  // The player's state at now, to the page.
  void ReportState(Nanos now);

  WebMachineOptions options_;
  Pacer pacer_;
  DisplayRule rule_;
  ShownScreen screen_;
  bool replayed_spans_ = false;  // the screen has the spans of the replay under way
  std::vector<std::uint8_t> rgba_;
  std::vector<std::uint8_t> frame_;          // a frame-rule picture for the snapshots
  std::vector<std::uint8_t> last_snapshot_;  // the picture and palette of the latest snapshot
  PackedPalette last_snapshot_palette_{};
  std::size_t next_snapshot_ = 0;
  std::uint64_t shown_serial_ = 0;
  Nanos first_wait_ = 0;
  Nanos last_turn_ = 0;
  WebAudioOutput audio_;
  Transport transport_;
  bool help_shown_ = false;  // the key help, until the next key or control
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
  // While paused the clock stands at the pause: a wait that a step ended returns at once.
  const Nanos late = pacer_.anchored() ? ShowClock(now) - pacer_.DeadlineOf(end_ms) : 0;
  pacer_.StartWait(ShowClock(now), begin_ms, end_ms);
  if (late > kStallLimit) Reanchored(end_ms, late);
  while (ShowClock(now) < pacer_.DeadlineOf(end_ms)) {
    if (EndRequested() != 0) return;
    const std::uint64_t show_us = transport_.ShowTimeUs(now);
    Present(show_us);
    tarvel_frame(static_cast<double>(show_us) / 1000.0,
                 static_cast<double>(LatestRefreshFinishedBy(show_us)), WallMs(now));
    ReportState(now);
    tarvel_wait_frame();
    now = Now();
    // While paused the pause holds show time, the hidden time with it.
    if (const double hidden_ms = tarvel_hidden_ms(); hidden_ms > 0 && !transport_.paused()) {
      const auto by = static_cast<Nanos>(hidden_ms * 1e6);
      pacer_.Postpone(by);
      first_wait_ += by;
    }
    TakeControls(now);
    if (transport_.paused()) continue;
    const Nanos behind = now - pacer_.DeadlineOf(end_ms);
    if (pacer_.ReanchorIfStalled(now, end_ms)) Reanchored(end_ms, behind);
  }
  // Lateness in wall time past the deadline, whatever the speed.
  tarvel_wait_ended(static_cast<double>(end_ms), WallMs(now),
                    static_cast<double>(ShowClock(now) - pacer_.DeadlineOf(end_ms)) / 1e6);
}

void WebMachine::TakeControls(Nanos now) {
  std::vector<Control> controls = std::exchange(KeyControls(), {});
  char name[32];
  double amount = 0;
  while (tarvel_take_request(name, sizeof name, &amount) != 0) {
    if (const auto control = ControlNamed(name, amount)) controls.push_back(*control);
  }
  for (const Control& control : controls) TakeControl(control, now);
}

void WebMachine::TakeControl(const Control& control, Nanos now) {
  // The help stays until the next key.
  if (control.action != Action::kHelp) help_shown_ = false;
  const bool paused = transport_.paused();
  const Nanos stood = ShowClock(now);
  if (!transport_.Take(control, now)) {
    if (control.action == Action::kHelp) help_shown_ = !help_shown_;
    if (control.action == Action::kQuit) RequestEnd(1);
  }
  // A resume counts the time paused as a hidden page does: it is no drift.
  if (paused && !transport_.paused()) first_wait_ += now - stood;
  ReportState(now);
}

void WebMachine::ReportState(Nanos now) {
  const std::uint64_t show_us = transport_.ShowTimeUs(now);
  const Chapter* chapter = transport_.ChapterNow(now);
  const int index =
      chapter != nullptr ? static_cast<int>(chapter - transport_.chapters().data()) : -1;
  tarvel_player_state(static_cast<double>(show_us) / 1000.0, transport_.paused() ? 1 : 0,
                      transport_.speed_factor(), transport_.volume(), transport_.muted() ? 1 : 0,
                      index, help_shown_ ? 1 : 0,
                      static_cast<double>(StartMsShowing(show_us, rule_)));
}

void WebMachine::Jumped(std::uint64_t t_ms) {
  const Nanos now = Now();
  transport_.Jumped(now, t_ms);
  // The screen starts over from the replay's last spans: the same picture as a run through.
  if (!std::exchange(replayed_spans_, false)) screen_.StartOver();
  shown_serial_ = 0;
  if (pacer_.anchored()) first_wait_ = now - pacer_.WallSpan(t_ms);
  // Every listed time that a pass plays through is taken, again after a seek back; the replay
  // took none.
  const auto& at = options_.snapshot_at;
  next_snapshot_ =
      static_cast<std::size_t>(std::lower_bound(at.begin(), at.end(), t_ms) - at.begin());
}

void WebMachine::TakeKeys(std::vector<TypedKey>& keys) {
  int code_scan = 0;
  double at_ms = 0;
  while (tarvel_take_key(&code_scan, &at_ms) != 0) {
    const KeyStroke key{static_cast<std::uint8_t>(code_scan & 0xff),
                        static_cast<std::uint8_t>((code_scan >> 8) & 0xff)};
    help_shown_ = false;
    const auto at = static_cast<Nanos>(at_ms * 1e6);
    if (transport_.paused() && !options_.headless) {
      // As in the window: a key of the show's ends the pause and is taken by it, but ESC, which
      // goes on to the show's next check.
      const Nanos now = Now();
      TakeControl(Control{Action::kPlayPause}, now);
      if (key.code != 27) continue;
      keys.push_back(TypedKey{key, pacer_.ShowTimeAt(now) / 1000});
    } else {
      keys.push_back(TypedKey{key, pacer_.ShowTimeAt(at) / 1000});
    }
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

// A key pressed on the page (web/keys.js's control key: the character it gives without Shift,
// or a named key by its number in NamedKey, and Shift; repeat for a key held down): 0 when it is no
// control (the show's key), 1 when it is one, which the show's next look takes, 2 for full screen,
// which the page switches itself (inside the key's event, as browsers ask).
extern "C" EMSCRIPTEN_KEEPALIVE int tarvel_key_control(int character, int named, int shift,
                                                       int repeat) {
  tarvel::ControlKey key;
  key.character = static_cast<char>(character > 0 && character < 128 ? character : 0);
  if (named > 0 && named <= static_cast<int>(tarvel::NamedKey::kMediaNext))
    key.named = static_cast<tarvel::NamedKey>(named);
  key.shift = shift != 0;
  if (key.character == 0 && key.named == tarvel::NamedKey::kNone) return 0;
  const auto control = tarvel::ControlFor(key);
  if (!control) return 0;
  if (control->action == tarvel::Action::kFullScreen) return repeat != 0 ? 1 : 2;
  if (repeat == 0 || tarvel::RepeatsWhenHeld(control->action))
    tarvel::KeyControls().push_back(*control);
  return 1;
}
