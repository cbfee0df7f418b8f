// Throughput of the graphics primitives at the sizes the show draws them: figure lines and heads,
// the sun, bars of a screen's width, flood fills of the sun's region, full-screen clears, and the
// 101x102 tower capture saved and put back.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "platform/graphics/graphics.h"

namespace tarvel {
namespace {

void Open() {
  ResetGraphics();
  SetScreenHooks(nullptr);
  InitGraph(VGA, VGAHi, "");
}

void BM_Line(benchmark::State& state) {
  Open();
  int colour = 0;
  for (auto _ : state) {
    SetColor(colour++ & 15);
    Line(100, 200, 130, 245);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Line);

void BM_LineThickDashed(benchmark::State& state) {
  Open();
  SetLineStyle(DashedLn, 0, ThickWidth);
  for (auto _ : state) Line(0, 379, 639, 379);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LineThickDashed);

void BM_LineHugeClipped(benchmark::State& state) {
  Open();
  for (auto _ : state) Line(-30000, -30000, 30000, 30000);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LineHugeClipped);

void BM_Circle(benchmark::State& state) {
  Open();
  const int radius = static_cast<int>(state.range(0));
  for (auto _ : state) Circle(320, 240, radius);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Circle)->Arg(4)->Arg(40)->Arg(20000);

void BM_FillEllipse(benchmark::State& state) {
  Open();
  SetFillStyle(LtBkSlashFill, 1);
  const int rx = static_cast<int>(state.range(0));
  const int ry = static_cast<int>(state.range(1));
  for (auto _ : state) FillEllipse(320, 240, rx, ry);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FillEllipse)->Args({30, 30})->Args({120, 30})->Args({20000, 20000});

void BM_Bar(benchmark::State& state) {
  Open();
  SetFillStyle(static_cast<int>(state.range(0)), 2);
  for (auto _ : state) Bar(0, 380, 639, 479);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Bar)->Arg(SolidFill)->Arg(InterleaveFill);

// The sun's ring region, about 80x80, refilled in alternating colours.
void BM_FloodFillSun(benchmark::State& state) {
  Open();
  SetColor(12);
  Circle(320, 100, 40);
  int k = 0;
  for (auto _ : state) {
    SetFillStyle(SolidFill, (k++ & 1) ? 14 : 4);
    FloodFill(320, 100, 12);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FloodFillSun);

void BM_ClearDevice(benchmark::State& state) {
  Open();
  for (auto _ : state) ClearDevice();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ClearDevice);

void BM_GetPutImage(benchmark::State& state) {
  Open();
  std::vector<std::uint8_t> image(ImageSize(0, 0, 100, 101));
  for (auto _ : state) {
    GetImage(200, 250, 300, 351, image.data());
    PutImage(200, 250, image.data(), NormalPut);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GetPutImage);

}  // namespace
}  // namespace tarvel
