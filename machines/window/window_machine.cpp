// The window machine: shows the framebuffer in an SDL2 window, keeps show time on the wall clock
// and takes the keys typed into the window. This file wires the parts together and owns the
// monotonic clock; it depends on SDL2 video, the run's end request and the parts in this folder:
// display_choice (the window and the way to it), presenters (pictures into it), event_pump (its
// events), pacing (when to wait, present and wake), window_stats (--window-stats), sdl_audio and
// x11_connection (a broken connection to the X server), x11_keymap_changes and x11_key_backlog (a
// flood of keymap changes and keys).
//
// Frames are shown at most once per display refresh, and only when the picture changed or the
// window needs repainting. The machine sleeps (never spins) until the next of the wait's
// deadline, a due refresh and a look at the window's events; in a long wait with nothing to show
// until its end, it sleeps through the refreshes until the window has an event.
#include "machines/window/window_machine.h"

#include <SDL.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "display/shown_screen.h"
#include "machines/window/display_choice.h"
#include "machines/window/event_pump.h"
#include "machines/window/library_noise.h"
#include "machines/window/osd.h"
#include "machines/window/presenters.h"
#include "machines/window/sdl_audio.h"
#include "machines/window/text_screen_window.h"
#include "machines/window/window_stats.h"
#include "machines/window/x11_window.h"
#include "platform/runtime/run.h"
#include "player/controls.h"
#include "player/pacing.h"
#include "player/seek.h"
#include "player/transport.h"

namespace tarvel {
namespace {

// How long a control's bar stays on the picture.
constexpr Nanos kBarShown = 1500 * kMillisecond;
constexpr char kTitle[] = "Tarvel kesmorinda";

// The monotonic clock, the same one the absolute sleeps below run on.
Nanos Now() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return Nanos{ts.tv_sec} * kSecond + ts.tv_nsec;
}

// One sleep to an absolute time: a single wake-up, and lateness never adds up.
void SleepUntil(Nanos target) {
  timespec ts{};
  ts.tv_sec = static_cast<time_t>(target / kSecond);
  ts.tv_nsec = static_cast<long>(target % kSecond);
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
  }
}

// A sleep until target, to the millisecond below it, that an event for the window ends early:
// true when one did (it waits in SDL's queue). SDL waits on the window system's connection.
bool SleepUnlessEvent(SDL_Window* window, Nanos target) {
  const Nanos left = target - Now();
  if (left < kMillisecond) return false;
  HandOnKeymapChange(window, Now());
  const bool event = SDL_WaitEventTimeout(nullptr, static_cast<int>(left / kMillisecond)) == 1;
  // The wait leaves SDL's end-of-poll mark in the queue, which would end the next look at the
  // events before it had read any.
  SDL_FlushEvent(SDL_POLLSENTINEL);
  return event;
}

// SDL sleeps on the connection of these video drivers until an event comes; on the others its
// wait polls every millisecond, which would cost far more wake-ups than it saves.
bool WaitsOnEvents(const char* driver) {
  if (driver == nullptr) return false;
  for (const char* waits : {"x11", "wayland", "windows", "cocoa"}) {
    if (SDL_strcmp(driver, waits) == 0) return true;
  }
  return false;
}

class WindowMachine final : public Machine {
 public:
  // The display connection is made at once, before the show asks for its screen: the show starts
  // its music first, and the program prepares the decoder for it while this waits on the display.
  explicit WindowMachine(const WindowOptions& options)
      : options_(options),
        pacer_(options.speed),
        screen_(options.display,
                options.reduce_flashes ? ShowFlashHolds() : std::span<const RefreshSpan>{}),
        transport_(pacer_, audio_.shaping(),
                   TransportSetup{.run_speed = options.speed,
                                  .volume = options.settings.volume,
                                  .muted = options.settings.muted,
                                  .chapters = options.chapters,
                                  .show_length_ms = options.show_length_ms},
                   // The keys typed before a seek are the run's that is left; the new one starts
                   // without them.
                   [this] { typed_.clear(); }),
        place_(options.settings.window) {
    keys_.controls = options.controls;
    StartVideo();
  }
  ~WindowMachine() override { Shutdown(); }

  bool OpenScreen() override;
  void CloseScreen() override;
  void Wait(std::uint64_t begin_ms, std::uint64_t end_ms) override;
  void TakeKeys(std::vector<TypedKey>& keys) override;
  void Jumped(std::uint64_t t_ms) override;
  void ReplayedSpan(std::uint64_t begin_ms, std::uint64_t end_ms) override {
    if (!std::exchange(replayed_spans_, true)) screen_.StartOver();
    screen_.Span(begin_ms, end_ms);
  }
  void Shutdown() override;
  AudioOutput* audio_output() override { return &audio_; }

 private:
  bool StartVideo();
  bool ConnectionLost();
  void PumpEventsIfDue(Nanos now);
  bool NeedsPresent(Nanos now);
  void Present(Nanos now, Nanos tick);
  Fit CurrentFit() const { return FitOf(display_); }
  Fit FitOf(const SdlWindow& sdl) const;
  void ShowFinalTextScreen();
  Nanos ShowClock(Nanos now) const { return transport_.ShowClock(now); }
  void TakeControl(const Control& control, Nanos now);
  void SaveScreenshot(Nanos now);
  // The bar's state and the title at now.
  void UpdateOsd(Nanos now);
  void UpdateTitle(Nanos now);
  // Where the window is while not in full screen, for the settings kept.
  void NoteWindowPlace();

  WindowOptions options_;
  bool video_started_ = false;
  bool connection_lost_ = false;  // SDL's video is not called again
  bool waits_on_events_ = false;  // the video driver can sleep until the window has an event
  std::string video_error_;       // why the video could not start, kept for the screen's message
  SdlWindow display_;
  // The window closed by the show: hidden at once, taken down while the music's last buffers play
  // (SDL's teardown of a window makes several round trips to the window system).
  SdlWindow closed_;
  std::unique_ptr<Presenter> presenter_;  // while the window is open
  Pacer pacer_;
  ShownScreen screen_;
  bool replayed_spans_ = false;  // the screen has the spans of the replay under way
  ShownPicture picture_;         // what the screen shows at the last look
  WindowStats stats_;
  std::vector<PumpedKey> typed_;
  MachineKeys keys_;
  SdlAudio audio_;
  Transport transport_;  // what the controls do to the clock and the sound
  OsdView osd_;
  Nanos bar_until_ = 0;
  std::string title_ = kTitle;
  std::optional<WindowPlace> place_;  // the window's, out of full screen
  const Chapter* titled_chapter_ = nullptr;
  bool titled_paused_ = false;
};

bool WindowMachine::StartVideo() {
  if (video_started_) return true;
  if (connection_lost_) {
    video_error_ = "the connection to the display was lost";
    return false;
  }
  // Ctrl-C and kill are ours: they end the show with 128 + the signal, not with a quit event.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
  SilenceVideoLibraries();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    video_error_ = SDL_GetError();
    return false;
  }
  // Without a display SDL falls back to a driver that draws nowhere, and the show would play
  // unseen; those drivers are for whoever asks for them by name.
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  if (driver != nullptr &&
      (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0) &&
      (asked == nullptr || SDL_strstr(asked, driver) == nullptr)) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    video_error_ = "no display: neither DISPLAY nor WAYLAND_DISPLAY leads to one";
    return false;
  }
  video_started_ = true;
  waits_on_events_ = WaitsOnEvents(driver);
  video_error_.clear();
  return true;
}

bool WindowMachine::OpenScreen() {
  if (display_.window != nullptr) return true;
  if (!connection_lost_) CloseSdlWindow(closed_);
  if (!StartVideo() || !OpenSdlWindow(options_, display_)) {
    // Other SDL calls (the audio's) may have come since the video failed.
    std::string cause = video_started_ ? SDL_GetError() : video_error_;
    if (cause.empty()) cause = "unknown error";
    std::fprintf(stderr,
                 "tarvel: cannot open a window (%s); run with --headless to play without a "
                 "screen\n",
                 cause.c_str());
    std::fflush(stderr);
    return false;
  }
  WatchDisplayConnection(display_.window);
  WatchKeymapChanges(display_.window);
  WatchKeyBacklog(display_.window);
  pacer_.SetRefresh(display_.refresh_period, display_.vsync);
  pacer_.ScreenOpened();
  presenter_ = MakePresenter(display_);
  presenter_->ShowOsd(&osd_);
  titled_chapter_ = nullptr;
  titled_paused_ = false;
  title_ = kTitle;
  stats_.Opened(display_.renderer != nullptr ? "renderer" : "window surface");
  return true;
}

// Once the X server's connection broke, the run ends as for a closed window, and the window is
// left as it is: SDL's teardown would wait on the dead connection (hiding a window waits for the
// server's word that it is unmapped). What SDL holds stays until the process ends.
bool WindowMachine::ConnectionLost() {
  if (connection_lost_) return true;
  const std::optional<std::string> lost = LostDisplay();
  if (!lost) return false;
  connection_lost_ = true;
  std::fprintf(stderr, "tarvel: lost the connection to the display %s; the show ends\n",
               lost->c_str());
  std::fflush(stderr);
  RequestEnd(1);
  presenter_.reset();
  display_ = SdlWindow{};
  closed_ = SdlWindow{};
  video_started_ = false;
  return true;
}

void WindowMachine::CloseScreen() {
  presenter_.reset();
  if (display_.window == nullptr || ConnectionLost()) return;
  // Hidden at once, but when it goes on to show the text screen the show is about to write.
  if (!options_.final_text_screen) SDL_HideWindow(display_.window);
  CloseSdlWindow(closed_);
  closed_ = display_;
  display_ = SdlWindow{};
}

void WindowMachine::Shutdown() {
  if (options_.statistics) stats_.PrintOnce(pacer_.refresh_period());
  if (options_.keep_settings) {
    options_.keep_settings(PlayerSettings{
        .volume = transport_.volume(), .muted = transport_.muted(), .window = place_});
    options_.keep_settings = nullptr;  // once, at the first of the endings' shutdowns
  }
  CloseScreen();
  audio_.Close();
  ShowFinalTextScreen();
  // The audio's buffers play out while the video is taken down.
  if (!ConnectionLost()) CloseSdlWindow(closed_);
  if (video_started_) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    video_started_ = false;
  }
  audio_.FinishClose();
}

// The window the show closed shows the text screen it left, once; the audio's buffers play out
// meanwhile.
void WindowMachine::ShowFinalTextScreen() {
  const auto text_screen = std::exchange(options_.final_text_screen, nullptr);
  if (!text_screen || closed_.window == nullptr || EndRequested() != 0 || ConnectionLost()) return;
  const TextModeScreen screen = text_screen();
  if (std::all_of(screen.rows.begin(), screen.rows.end(),
                  [](const std::string& row) { return row.empty(); }))
    return;
  ShowTextScreen(closed_, screen, kTextScreenShown, &Now, [this] { return FitOf(closed_); });
}

void WindowMachine::PumpEventsIfDue(Nanos now) {
  if (!pacer_.TakePumpDue(now) || !video_started_) return;
  HandOnKeymapChange(display_.window, now);
  const std::size_t typed_size_before = typed_.size();
  keys_.paused = transport_.paused();
  const WindowEvents events =
      PumpEvents(display_.window, keys_, typed_, PumpBudget{&Now, kPumpBudget});
  if (ConnectionLost()) return;
  if (events.pause) transport_.Pause(now);
  if (events.resume) transport_.Resume(now);
  if (events.screenshot) SaveScreenshot(now);
  // The help stays until the next key, the show's keys too.
  if (osd_.help_shown &&
      (typed_size_before != typed_.size() || events.resume || !events.controls.empty())) {
    osd_.help_shown = false;
    ++osd_.serial;
  }
  NoteWindowPlace();
  for (const Control& control : events.controls) TakeControl(control, now);
  UpdateOsd(now);
  if (events.display_changed) {
    pacer_.SetRefresh(RefreshPeriodOf(display_.window), display_.vsync);
  }
  if (presenter_ == nullptr) return;
  if (events.contents_lost) presenter_->ContentsLost();
  if (events.resized) presenter_->Resized();
  if (events.repaint) presenter_->Repaint();
}

void WindowMachine::SaveScreenshot(Nanos now) {
  if (!options_.screenshot) return;
  const std::uint64_t show_us = pacer_.ShowTimeAt(ShowClock(now));
  const ShownPicture shown = screen_.At(show_us);
  if (shown.pixels != nullptr) options_.screenshot(shown.pixels, show_us / 1000);
}

void WindowMachine::TakeControl(const Control& control, Nanos now) {
  bar_until_ = now + kBarShown;  // set first: a seek does not come back here
  if (transport_.Take(control, now)) return;
  switch (control.action) {
    case Action::kScreenshot:
      SaveScreenshot(now);
      return;
    case Action::kHelp:
      osd_.help_shown = !osd_.help_shown;
      ++osd_.serial;
      return;
    case Action::kQuit:
      RequestEnd(1);
      return;
    default:
      return;
  }
}

void WindowMachine::UpdateOsd(Nanos now) {
  UpdateTitle(now);
  const bool shown = now < bar_until_;
  OsdBar bar = osd_.bar;
  if (shown) {
    const Chapter* chapter = transport_.ChapterNow(now);
    bar.chapter = chapter != nullptr ? std::string(chapter->label) : std::string();
    bar.total_ms = options_.show_length_ms;
    bar.chapter_starts.clear();
    for (const Chapter& c : options_.chapters) bar.chapter_starts.push_back(c.start_ms);
    // The bar's times are in tenths of a second: it is drawn again ten times a second at most.
    bar.elapsed_ms = pacer_.ShowTimeAt(ShowClock(now)) / 100000 * 100;
    bar.paused = transport_.paused();
    bar.speed = transport_.speed_factor();
    bar.volume = transport_.volume();
    bar.muted = transport_.muted();
  }
  if (shown == osd_.bar_shown && bar == osd_.bar) return;
  osd_.bar_shown = shown;
  osd_.bar = bar;
  ++osd_.serial;
}

void WindowMachine::UpdateTitle(Nanos now) {
  if (display_.window == nullptr) return;
  const Chapter* chapter = transport_.ChapterNow(now);
  const bool paused = transport_.paused();
  if (chapter == titled_chapter_ && paused == titled_paused_) return;
  titled_chapter_ = chapter;
  titled_paused_ = paused;
  std::string title = kTitle;
  if (chapter != nullptr) title += " - " + std::string(chapter->label);
  if (paused) title += " - paused";
  if (title == title_) return;
  title_ = title;
  SDL_SetWindowTitle(display_.window, title_.c_str());
}

void WindowMachine::NoteWindowPlace() {
  if (display_.window == nullptr) return;
  const Uint32 flags = SDL_GetWindowFlags(display_.window);
  WindowPlace place = place_.value_or(WindowPlace{});
  place.fullscreen = (flags & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  if (!place.fullscreen && (flags & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_MAXIMIZED)) == 0) {
    SDL_GetWindowPosition(display_.window, &place.x, &place.y);
    SDL_GetWindowSize(display_.window, &place.w, &place.h);
    // The window manager places a new window's frame where it is asked to, not its inside, so
    // the place kept is the frame's: without that the window would creep down by its title bar
    // at each run.
    int top = 0, left = 0, bottom = 0, right = 0;
    if (SDL_GetWindowBordersSize(display_.window, &top, &left, &bottom, &right) == 0) {
      place.x -= left;
      place.y -= top;
    }
  }
  if (place.w > 0 && place.h > 0) place_ = place;
}

bool WindowMachine::NeedsPresent(Nanos now) {
  if (presenter_ == nullptr) return false;
  UpdateOsd(now);
  // While paused, the screen shows the moment it was paused at (or stepped to).
  picture_ = screen_.At(pacer_.ShowTimeAt(ShowClock(now)));
  return presenter_->NeedsPresent(picture_);
}

Fit WindowMachine::FitOf(const SdlWindow& sdl) const {
  if (options_.fit) return *options_.fit;
  if ((SDL_GetWindowFlags(sdl.window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) return Fit::kFill;
  int w = 0;
  int h = 0;
  SDL_GetWindowSize(sdl.window, &w, &h);
  return w == sdl.opened_w && h == sdl.opened_h ? Fit::kInteger : Fit::kFill;
}

void WindowMachine::Present(Nanos now, Nanos tick) {
  const Nanos due = pacer_.PresentFellDue(now);
  switch (presenter_->Present(picture_, CurrentFit())) {
    case Presenter::Shown::kNothing:
      pacer_.NothingPresented();
      return;
    case Presenter::Shown::kFailed:
      pacer_.Presented(tick);
      return;
    case Presenter::Shown::kPicture:
      stats_.Presented(now - due);
      // Counted from the tick it was made for, so that the next tick's present is due.
      pacer_.Presented(tick);
      return;
  }
}

void WindowMachine::Wait(std::uint64_t begin_ms, std::uint64_t end_ms) {
  const Nanos started = Now();
  Nanos now = started;
  stats_.WaitStarted(now, begin_ms);
  // Anchors, or re-anchors after a stall; while paused the clock stands, and a wait that a step
  // ended is followed by the next at once, not by a stall.
  pacer_.StartWait(ShowClock(now), begin_ms, end_ms);
  screen_.Span(begin_ms, end_ms);
  // A Delay that ended before the refresh the window woke for returns at once: the show runs
  // through such Delays in a burst, and only the one still standing presents and sleeps.
  Nanos tick = pacer_.TickAtOrBefore(now);
  bool woke_for_event = false;
  for (;;) {
    // Read each time: a pause moves it later, a step earlier.
    if (ShowClock(now) >= pacer_.DeadlineOf(end_ms)) {
      stats_.WaitEnded(now, end_ms);
      return;
    }
    PumpEventsIfDue(now);
    if (EndRequested() != 0 || ConnectionLost()) return;
    // The picture at a refresh is what the screen shows at that moment of show time.
    bool waiting = NeedsPresent(now);
    if (waiting) {
      pacer_.PictureWaiting(now);
      if (pacer_.PresentDue(tick)) {
        Present(now, tick);
        waiting = false;
      }
    }
    if (ConnectionLost()) return;  // found by the present
    const Nanos later = Now();
    const bool settled = !waiting && !transport_.paused() && !osd_.bar_shown && screen_.Settled();
    const Nanos deadline = pacer_.DeadlineOf(end_ms);
    // Nothing to show before the end of a long wait: sleep through the ticks until an event
    // comes. After one, the next sleep keeps to the tick, so that a stream of them (a mouse
    // moving over the window) wakes the window no more often than the refreshes do.
    // Keys held back from SDL (a flood of them) wake nothing: the next look must come at a tick.
    const Nanos quiet =
        waits_on_events_ && display_.window != nullptr && !woke_for_event && !KeysHeldBack()
            ? pacer_.QuietUntil(later, started, deadline, settled)
            : 0;
    if (quiet != 0) {
      woke_for_event = SleepUnlessEvent(display_.window, quiet);
      now = Now();
      tick = pacer_.TickAtOrBefore(now);
    } else {
      woke_for_event = false;
      const Nanos wake = pacer_.NextWake(later, started, deadline, settled);
      tick = pacer_.NextTick(later);
      SleepUntil(wake);
      now = Now();
    }
    stats_.Woke();
  }
}

void WindowMachine::Jumped(std::uint64_t t_ms) {
  // The clock takes now as t_ms (a pause holds it there), and the screen starts over from the
  // replay's last spans: the same picture as a run through t_ms.
  transport_.Jumped(Now(), t_ms);
  if (!std::exchange(replayed_spans_, false)) screen_.StartOver();
}

void WindowMachine::TakeKeys(std::vector<TypedKey>& keys) {
  // The show asks after every wait; the events are looked at only when due. Each key carries the
  // show time its event happened at (SDL stamps events in ms since it started), so the show
  // reads it at the check it was typed before, however late it is handed over.
  const Nanos now = Now();
  PumpEventsIfDue(now);
  const std::uint32_t ticks = SDL_GetTicks();
  for (const PumpedKey& k : typed_) {
    const Nanos age = Nanos{static_cast<std::int32_t>(ticks - k.sdl_ms)} * kMillisecond;
    const Nanos at = transport_.paused() ? ShowClock(now) : now - std::max<Nanos>(age, 0);
    keys.push_back(TypedKey{k.key, pacer_.ShowTimeAt(at) / 1000});
  }
  typed_.clear();
}

}  // namespace

std::unique_ptr<Machine> MakeWindowMachine(const WindowOptions& options) {
  return std::make_unique<WindowMachine>(options);
}

}  // namespace tarvel
