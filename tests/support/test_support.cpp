// Test support: fresh headless runs, a recorder, scratch folders and debug pictures.
#include "tests/support/test_support.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numeric>

#include "app/compose_run.h"
#include "app/native_programs.h"
#include "machines/headless/headless_machine.h"
#include "record/png_writer.h"
#include "show/run_show.h"

namespace tarvel::testing {

void Recorder::OnEvent(std::uint64_t t_ms, std::string_view event, std::string_view arg,
                       std::string_view scene) {
  // The views are copied into strings, so a record doesn't depend on the caller's text after the
  // call.
  events.push_back(EventRecord{t_ms, std::string(event), std::string(arg), std::string(scene)});
}

void Recorder::OnScreenSpan(std::uint64_t begin_ms, std::uint64_t end_ms, std::string_view scene) {
  // Keeps the start and the length: a span from 5430 to 5440 is stored as t_ms 5430, ms 10.
  delays.push_back(DelayRecord{begin_ms, end_ms - begin_ms, std::string(scene)});
}

void Recorder::Clear() {
  delays.clear();
  events.clear();
}

std::uint64_t Recorder::delay_total_ms() const {
  // The 64-bit zero sets the type of the running sum; a plain 0 would add up in int.
  return std::accumulate(delays.begin(), delays.end(), std::uint64_t{0},
                         [](std::uint64_t sum, const DelayRecord& d) { return sum + d.ms; });
}

std::vector<std::uint64_t> Recorder::delay_ms(std::size_t from) const {
  std::vector<std::uint64_t> ms;
  for (std::size_t i = from; i < delays.size(); ++i) ms.push_back(delays[i].ms);
  return ms;
}

std::vector<EventRecord> Recorder::events_named(std::string_view event) const {
  std::vector<EventRecord> named;
  std::copy_if(events.begin(), events.end(), std::back_inserter(named),
               [&](const EventRecord& e) { return e.event == event; });
  return named;
}

// The console file must exist before the run that writes to it. If it can't be made, the assertion
// leaves run_ null, which TearDown copes with.
void HeadlessTest::SetUp() {
  ResetShowWorld();
  console_file_ = std::tmpfile();
  ASSERT_NE(console_file_, nullptr);
  run_ = std::make_unique<tarvel::Run>(MakeHeadlessMachine(), Console(console_file_, false));
  player_ = &InstallPrograms(*run_, NativeProgramFiles());
  auto recorder = std::make_unique<Recorder>();
  // The run takes ownership of the recorder below, so this plain pointer is taken before the move
  // and is good only while run_ lives.
  recorder_ = recorder.get();
  run_->AddObserver(std::move(recorder));
}

void HeadlessTest::TearDown() {
  // The run goes first because its console writes to the file closed below.
  run_.reset();
  ResetShowWorld();
  if (console_file_ != nullptr) std::fclose(console_file_);
  console_file_ = nullptr;
}

void HeadlessTest::OpenGraphics() {
  ASSERT_GE(RegisterGraphDriver(EgaVgaDriverBlob()), 0);
  ASSERT_GE(RegisterGraphFont(EuroFontBlob()), 0);
  InitGraph(VGA, VGAHi, "");
  ASSERT_TRUE(GraphicsIsOpen());
}

// Only HaltRequest is caught, so any other exception passes through to the caller. In the titles
// tests an ESC read at a check comes back as 1.
int HeadlessTest::RunUntilHalt(const std::function<void()>& body) {
  try {
    body();
  } catch (const HaltRequest& halt) {
    return halt.code;
  }
  return -1;
}

std::string HeadlessTest::ConsoleOutput() {
  // The run's console is flushed into the stdio stream and that into the file, before the rewind
  // turns from writing to reading.
  run_->console().Flush();
  std::fflush(console_file_);
  std::rewind(console_file_);
  std::string text;
  char buf[4096];
  std::size_t n = 0;
  while ((n = std::fread(buf, 1, sizeof buf, console_file_)) > 0) text.append(buf, n);
  return text;
}

void WriteDebugPng(std::string_view name) {
  const char* dir = std::getenv("TARVEL_TEST_PNG_DIR");
  if (dir == nullptr || *dir == '\0') return;
  const std::string path = std::string(dir) + "/" + std::string(name) + ".png";
  EXPECT_TRUE(WriteScreenPng(path)) << "cannot write " << path;
}

std::string ShowBinary() {
  return TARVEL_BINARY;
}

std::string DefaultTune() {
  return (std::filesystem::path(TARVEL_BUILD_DIR) / "msx2.s3m").string();
}

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

ScratchDir::ScratchDir() {
  // mkdtemp writes the chosen name over the X's, so this must be a writable array. If it fails,
  // path_ stays empty and the destructor removes nothing.
  char tmpl[] = "/tmp/tarvel-test-XXXXXX";
  if (::mkdtemp(tmpl) != nullptr) path_ = tmpl;
}

ScratchDir::~ScratchDir() {
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

InDirectory::InDirectory(const std::string& dir) {
  char buf[4096];
  // The old folder must be read before the change. If that fails, old_ stays empty and the
  // destructor leaves the current directory alone. Declared after a ScratchDir, this object goes
  // first and so steps out before the folder is removed.
  if (::getcwd(buf, sizeof buf) != nullptr) old_ = buf;
  EXPECT_EQ(::chdir(dir.c_str()), 0) << dir;
}

InDirectory::~InDirectory() {
  if (!old_.empty()) {
    EXPECT_EQ(::chdir(old_.c_str()), 0) << old_;
  }
}

}  // namespace tarvel::testing
