// The final text screen in the window, for a run without a terminal: shown as text mode until a
// key, a click or the window's close, or until its time is up; and only when the show ended by
// itself (not a closed window or a signal). Both ways to the window.
#include "machines/window/text_screen_window.h"

#include "platform/graphics/font8x8.h"
#include "tests/machines/window/window_fixture.h"

namespace tarvel {
namespace {

void Push(Uint32 type) {
  SDL_Event event{};
  event.type = type;
  if (type == SDL_WINDOWEVENT) event.window.event = SDL_WINDOWEVENT_CLOSE;
  SDL_PushEvent(&event);
}

Nanos MonotonicNow() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

class TextScreenWindowTest : public WindowPresentTest {
 protected:
  void TearDown() override {
    CloseSdlWindow(sdl_);
    if (video_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    WindowPresentTest::TearDown();
  }
  // A window of scale 1, as the machine opens it.
  bool OpenWindow() {
    video_ = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    return video_ && OpenSdlWindow(WindowOptions{.scale = 1}, sdl_);
  }
  SdlWindow sdl_;
  bool video_ = false;
  const TextModeScreen bye_{{"Bye, bye !"}, 1, 2};
};

TEST_P(TextScreenWindowTest, AKeyAClickOrTheWindowsCloseEndsItAfterItIsShown) {
  if (!OpenWindow()) GTEST_SKIP() << "no offscreen video: " << SDL_GetError();
  const std::uint32_t grey = Packed(PaletteColor(kTextInk));
  // The top of the B's stem, twice as tall as the font's row.
  const std::uint8_t* b = Font8x8Glyph('B');
  int bx = 0;
  while (bx < 8 && (b[0] & (0x80 >> bx)) == 0) ++bx;
  ASSERT_LT(bx, 8);
  for (const Uint32 type : {Uint32{SDL_KEYDOWN}, Uint32{SDL_MOUSEBUTTONDOWN}, Uint32{SDL_QUIT},
                            Uint32{SDL_WINDOWEVENT}}) {
    SCOPED_TRACE(type);
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    Push(type);
    // It would stay a minute without the event.
    ShowTextScreen(sdl_, bye_, 60 * kSecond, &MonotonicNow, [] { return Fit::kInteger; });
    EXPECT_EQ(ShownPixel(bx, TextRowTop(0) + kGlyphOffset), grey);
    EXPECT_EQ(ShownPixel(bx, TextRowTop(0) + kGlyphOffset + 1), grey);
    EXPECT_EQ(ShownPixel(bx, TextRowTop(0)), 0u) << "the row above the glyph is black";
    EXPECT_EQ(ShownPixel(600, 400), 0u);
  }
}

TEST_P(TextScreenWindowTest, WithoutAnEventItStaysItsTime) {
  if (!OpenWindow()) GTEST_SKIP() << "no offscreen video: " << SDL_GetError();
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  const Nanos start = MonotonicNow();
  ShowTextScreen(sdl_, bye_, 300 * kMillisecond, &MonotonicNow, [] { return Fit::kInteger; });
  EXPECT_GE(MonotonicNow() - start, 300 * kMillisecond);
}

INSTANTIATE_TEST_SUITE_P(Paths, TextScreenWindowTest, ::testing::Values("surface", "renderer"));

// The machine shows it at its shutdown once the show has closed the window, and not after the
// window was closed (an end requested).
TEST_F(WindowMachineTest, TheFinalTextScreenComesOnlyAfterTheShowsOwnEnding) {
  for (const bool ended_by_request : {false, true}) {
    SCOPED_TRACE(ended_by_request ? "ended by a request" : "ended by the show");
    int asked = 0;
    WindowOptions options{.scale = 1, .display = DisplayRule::kFrame};
    options.final_text_screen = [&] {
      ++asked;
      return TextModeScreen{{"Bye, bye !"}, 1, 2};
    };
    std::FILE* console = std::tmpfile();
    ASSERT_NE(console, nullptr);
    {
      // The run owns the machine, as in the program, and takes back the end request it ends with.
      tarvel::Run run(MakeWindowMachine(options), Console(console, false));
      ::testing::internal::CaptureStderr();
      RegisterGraphDriver(EgaVgaDriverBlob());
      InitGraph(VGA, VGAHi, "");
      const std::string err = ::testing::internal::GetCapturedStderr();
      if (!GraphicsIsOpen()) GTEST_SKIP() << "no offscreen video: " << err;
      run.machine().Wait(0, 20);
      CloseGraph();
      if (ended_by_request) RequestEnd(1);
      Push(SDL_MOUSEBUTTONDOWN);
      run.Finish();
      run.machine().Shutdown();  // once only
    }
    std::fclose(console);
    EXPECT_EQ(asked, ended_by_request ? 0 : 1);
  }
}

}  // namespace
}  // namespace tarvel
