// How pictures reach the window: changes, resizes and the fill, the palette, the statistics, and
// the raster scan's bands.
#include "tests/machines/window/window_fixture.h"

namespace tarvel {
namespace {

INSTANTIATE_TEST_SUITE_P(Paths, WindowPresentTest, ::testing::Values("surface", "renderer"));

TEST_P(WindowPresentTest, ShowsChangesAndRepaintsAfterAResize) {
  Open(1.0, false, DisplayRule::kFrame, Fit::kInteger);
  if (IsSkipped()) return;
  EXPECT_EQ(SDL_GetRenderer(ShowWindow()) != nullptr, std::string(GetParam()) == "renderer");
  SetBkColor(9);
  SetFillStyle(SolidFill, 14);
  Bar(100, 100, 199, 149);
  machine_->Wait(0, 1);
  EXPECT_EQ(ShownPixel(150, 120), Packed(DisplayedColor(14)));
  EXPECT_EQ(ShownPixel(0, 0), Packed(PaletteColor(9)));

  // A small change far from the first: the box between them is shown right, the rest kept.
  SetFillStyle(SolidFill, 4);
  Bar(600, 400, 603, 403);
  PutPixel(5, 470, 2);
  std::uint64_t t = WaitAWhile(1);
  EXPECT_EQ(ShownPixel(601, 401), Packed(DisplayedColor(4)));
  EXPECT_EQ(ShownPixel(5, 470), Packed(DisplayedColor(2)));
  EXPECT_EQ(ShownPixel(150, 120), Packed(DisplayedColor(14)));
  EXPECT_EQ(ShownPixel(300, 300), Packed(PaletteColor(9)));

  // Twice the size and more: everything again at scale 2, centred, with black borders.
  SDL_SetWindowSize(ShowWindow(), 2 * kScreenWidth + 40, 2 * kScreenHeight + 20);
  t = WaitAWhile(t);
  int w = 0;
  int h = 0;
  WindowSize(w, h);
  ASSERT_EQ(w, 2 * kScreenWidth + 40);
  EXPECT_EQ(WindowPixel(20 + 2 * 150 + 1, 10 + 2 * 120 + 1), Packed(DisplayedColor(14)));
  EXPECT_EQ(WindowPixel(20 + 2 * 601, 10 + 2 * 401), Packed(DisplayedColor(4)));
  EXPECT_EQ(WindowPixel(20, 10), Packed(PaletteColor(9)));
  EXPECT_EQ(WindowPixel(19, 300), 0u);
  EXPECT_EQ(WindowPixel(w - 1, h - 1), 0u);

  // The background colour alone changes every pixel of index 0.
  SetBkColor(1);
  WaitAWhile(t);
  EXPECT_EQ(WindowPixel(20, 10), Packed(PaletteColor(1)));
  EXPECT_EQ(WindowPixel(20 + 2 * 150, 10 + 2 * 120), Packed(DisplayedColor(14)));
}

TEST_P(WindowPresentTest, AResizedWindowIsFilledSharply) {
  Open(1.0);
  if (IsSkipped()) return;
  SetBkColor(9);
  SetFillStyle(SolidFill, 14);
  Bar(100, 100, 199, 149);
  std::uint64_t t = WaitAWhile(0);
  // At its own size the window shows the picture 1:1.
  EXPECT_EQ(ShownPixel(150, 120), Packed(DisplayedColor(14)));
  // 1320x980: the largest 4:3 rectangle, 1306x980 at x = 7, not 1280x960 in the middle.
  SDL_SetWindowSize(ShowWindow(), 1320, 980);
  WaitAWhile(t);
  int w = 0;
  int h = 0;
  WindowSize(w, h);
  ASSERT_EQ(w, 1320);
  EXPECT_EQ(WindowPixel(6, 490), 0u);
  EXPECT_EQ(WindowPixel(8, 2), Packed(PaletteColor(9)));
  EXPECT_EQ(WindowPixel(1312, 977), Packed(PaletteColor(9)));
  EXPECT_EQ(WindowPixel(1313, 490), 0u);
  // The bar, 100..199 x 100..149 on the screen, scaled by 980 / 480.
  EXPECT_EQ(WindowPixel(7 + 150 * 1306 / 640, 125 * 980 / 480), Packed(DisplayedColor(14)));
}

TEST_F(WindowMachineTest, StatisticsCountAtMostOnePresentPerRefresh) {
  Open(1.0, /*statistics=*/true);
  if (IsSkipped()) return;
  // A new picture before every wait, for 300 ms of wall time.
  const auto begin = std::chrono::steady_clock::now();
  std::uint64_t t = 0;
  for (int x = 0; std::chrono::steady_clock::now() - begin < std::chrono::milliseconds(300);
       ++x, t += 2) {
    PutPixel(x % kScreenWidth, 10, 15);
    machine_->Wait(t, t + 2);
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  ::testing::internal::CaptureStderr();
  CloseGraph();
  machine_->Shutdown();
  machine_->Shutdown();  // the line comes once
  const std::string err = ::testing::internal::GetCapturedStderr();
  unsigned long long presents = 0;
  double show = 0;
  double played = 0;
  double hz = 0;
  ASSERT_EQ(std::sscanf(err.c_str(),
                        "tarvel: window: show time %lf s in %lf s of wall time; %llu presents (%*f "
                        "per second) on a %lf Hz display",
                        &show, &played, &presents, &hz),
            4)
      << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_DOUBLE_EQ(show, static_cast<double>(t) / 1000);
  EXPECT_GE(played, show);
  EXPECT_LE(played, seconds + 0.001);  // printed to the millisecond
  EXPECT_GT(hz, 0.0);
  EXPECT_GE(presents, 2u);
  EXPECT_LE(static_cast<double>(presents), seconds * hz + 2) << err;
}

TEST_F(WindowMachineTest, TheRasterScanShowsAFlashAsBandsOfTheRefreshTheBeamFinished) {
  // At 1/20 of real speed: three states of 10 ms, as a title card's flash, then a still screen.
  // Refresh 1 (16.7 to 33.3 ms of show time) is the latest the beam has finished from 32.0 ms to
  // 48.9 ms; the window shows it after the wait that ends at 40 ms: black above row 105 (drawn
  // before 20 ms), white to row 420 (before 30 ms), then grey again.
  Open(0.05, false, DisplayRule::kScan);
  if (IsSkipped()) return;
  const int states[] = {8, 0, 15, 8};
  std::uint64_t t = 0;
  for (int bk : states) {
    SetBkColor(bk);
    machine_->Wait(t, t + 10);
    t += 10;
  }
  EXPECT_EQ(ShownPixel(320, 0), Packed(PaletteColor(0)));
  EXPECT_EQ(ShownPixel(320, 104), Packed(PaletteColor(0)));
  EXPECT_EQ(ShownPixel(320, 105), Packed(PaletteColor(15)));
  EXPECT_EQ(ShownPixel(320, 419), Packed(PaletteColor(15)));
  EXPECT_EQ(ShownPixel(320, 420), Packed(PaletteColor(8)));
  EXPECT_EQ(ShownPixel(320, 479), Packed(PaletteColor(8)));
}

TEST_F(WindowMachineTest, ShowsTheFramebufferThroughThePaletteWithBackground) {
  Open(1.0);
  if (IsSkipped()) return;
  SetBkColor(9);
  SetFillStyle(SolidFill, 14);
  Bar(100, 100, 199, 149);
  // A short wait still shows the frame: the first present is due at once.
  machine_->Wait(0, 1);
  EXPECT_EQ(ShownPixel(150, 120), Packed(DisplayedColor(14)));
  EXPECT_EQ(ShownPixel(10, 10), Packed(DisplayedColor(0)));
  EXPECT_EQ(Packed(DisplayedColor(0)), Packed(PaletteColor(9)));

  // A change made during a run of short waits shows once the next refresh comes round.
  SetBkColor(8);
  SetFillStyle(SolidFill, 4);
  Bar(300, 300, 309, 309);
  WaitAWhile(1);
  EXPECT_EQ(ShownPixel(305, 305), Packed(DisplayedColor(4)));
  EXPECT_EQ(ShownPixel(150, 120), Packed(DisplayedColor(14)));
  EXPECT_EQ(ShownPixel(10, 10), Packed(PaletteColor(8)));
}

}  // namespace
}  // namespace tarvel
