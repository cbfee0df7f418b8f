// The title sequence run headless, in-process: how long the drawing of 21 s of show takes.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "machines/headless/headless_machine.h"
#include "platform/graphics/graphics.h"
#include "platform/runtime/run.h"
#include "record/trace_writer.h"
#include "stage_state/stage_state.h"
#include "titles/titles.h"

namespace tarvel {
namespace {

// Resets, setup and teardown sit inside the timed loop, so each iteration's figure includes them
// as well as the drawing.
void RunTitles(benchmark::State& state, bool traced) {
  for (auto _ : state) {
    ResetGraphics();
    ResetStage();
    std::FILE* sink = std::tmpfile();
    Run run(MakeHeadlessMachine(), Console(sink, false));
    // Added before the first graphics call, so setup is under observation too; /dev/null keeps
    // disk speed out of the figure.
    if (traced) run.AddObserver(MakeTraceWriter("/dev/null"));
    // As in BGI, the driver has to be registered before InitGraph selects it.
    RegisterGraphDriver(EgaVgaDriverBlob());
    RegisterGraphFont(EuroFontBlob());
    InitGraph(VGA, VGAHi, "");
    PlayTitles();
    benchmark::DoNotOptimize(FramePixels()[0]);
    run.Finish();
    std::fclose(sink);
  }
}

void BM_TitlesHeadless(benchmark::State& state) {
  RunTitles(state, false);
}
// Differs from the plain benchmark only by the trace writer, so subtracting the two times gives
// the cost of tracing.
void BM_TitlesHeadlessTraced(benchmark::State& state) {
  RunTitles(state, true);
}

BENCHMARK(BM_TitlesHeadless)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TitlesHeadlessTraced)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tarvel
