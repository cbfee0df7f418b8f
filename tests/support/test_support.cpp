// Test support: fresh headless runs and a recorder.
#include "tests/support/test_support.h"

#include <cstdio>
#include <numeric>

#include "app/compose_run.h"
#include "machines/headless/headless_machine.h"
#include "record/png_writer.h"

namespace tarvel::testing {

void Recorder::OnEvent(std::uint64_t t_ms, std::string_view event, std::string_view arg,
                       std::string_view scene) {
  events.push_back(EventRecord{t_ms, std::string(event), std::string(arg), std::string(scene)});
}

void Recorder::OnScreenSpan(std::uint64_t begin_ms, std::uint64_t end_ms, std::string_view scene) {
  delays.push_back(DelayRecord{begin_ms, end_ms - begin_ms, std::string(scene)});
}

void Recorder::Clear() {
  delays.clear();
  events.clear();
}

std::uint64_t Recorder::delay_total_ms() const {
  return std::accumulate(delays.begin(), delays.end(), std::uint64_t{0},
                         [](std::uint64_t sum, const DelayRecord& d) { return sum + d.ms; });
}

void HeadlessTest::SetUp() {
  ResetGraphics();
  ResetStage();
  console_file_ = std::tmpfile();
  ASSERT_NE(console_file_, nullptr);
  run_ = std::make_unique<tarvel::Run>(MakeHeadlessMachine(), Console(console_file_, false));
  player_ = &InstallPrograms(*run_);
  auto recorder = std::make_unique<Recorder>();
  recorder_ = recorder.get();
  run_->AddObserver(std::move(recorder));
}

void HeadlessTest::TearDown() {
  run_.reset();
  ResetGraphics();
  ResetStage();
  if (console_file_ != nullptr) std::fclose(console_file_);
  console_file_ = nullptr;
}

void HeadlessTest::OpenGraphics() {
  ASSERT_GE(RegisterGraphDriver(EgaVgaDriverBlob()), 0);
  ASSERT_GE(RegisterGraphFont(EuroFontBlob()), 0);
  InitGraph(VGA, VGAHi, "");
  ASSERT_TRUE(GraphicsIsOpen());
}

int HeadlessTest::RunUntilHalt(const std::function<void()>& body) {
  try {
    body();
  } catch (const HaltRequest& halt) {
    return halt.code;
  }
  return -1;
}

std::string HeadlessTest::ConsoleOutput() {
  run_->console().Flush();
  std::fflush(console_file_);
  std::rewind(console_file_);
  std::string text;
  char buf[4096];
  std::size_t n = 0;
  while ((n = std::fread(buf, 1, sizeof buf, console_file_)) > 0) text.append(buf, n);
  return text;
}

void HeadlessTest::WritePng(const std::string& path) {
  ASSERT_TRUE(WriteScreenPng(path));
}

std::string ShowBinary() {
  return TARVEL_BINARY;
}

}  // namespace tarvel::testing
