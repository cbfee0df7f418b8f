// The flash report over the whole show: one headless run in-process, composed by the raster-scan
// rule, every one of its 15,344 refreshes through the flash analysis. The same run without the
// watch gives the share of the analysis.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "app/compose_run.h"
#include "app/flash_report_run.h"
#include "app/native_programs.h"
#include "machines/headless/headless_machine.h"
#include "platform/runtime/run.h"
#include "platform/runtime/runtime.h"
#include "show/run_show.h"

namespace tarvel {
namespace {

void BM_WholeShowHeadless(benchmark::State& state) {
  for (auto _ : state) {
    std::FILE* text = std::tmpfile();
    Run run(MakeHeadlessMachine(), Console(text, false));
    InstallPrograms(run, NativeProgramFiles());
    try {
      RunShow();
    } catch (const HaltRequest&) {
    }
    run.Finish();
    std::fclose(text);
  }
}

// --flash-report: windows judged wherever a flash is seen (kBurstTransitions), not only where
// the thresholds fail; Arg(1): of the reduced picture (--reduce-flashes).
void BM_FlashReportWholeShow(benchmark::State& state) {
  for (auto _ : state) {
    std::FILE* text = std::tmpfile();
    const FlashReport report = RunFlashReport(
        text, {.transitions = kBurstTransitions, .reduce_flashes = state.range(0) != 0});
    benchmark::DoNotOptimize(report.refreshes);
    std::fclose(text);
  }
}

// The failing windows alone, as the analysis was first measured.
void BM_FlashReportFailingOnly(benchmark::State& state) {
  for (auto _ : state) {
    std::FILE* text = std::tmpfile();
    const FlashReport report = RunFlashReport(text);
    benchmark::DoNotOptimize(report.refreshes);
    std::fclose(text);
  }
}

BENCHMARK(BM_WholeShowHeadless)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FlashReportWholeShow)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FlashReportFailingOnly)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tarvel
