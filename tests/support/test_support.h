// Test support: a fixture that gives each test a fresh headless run (graphics, stage and runtime
// state reset, console captured), a recorder of the delays and events the code under test makes,
// scratch folders, and the one switch for debug pictures.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "music/resident_player.h"
#include "platform/graphics/graphics.h"
#include "platform/runtime/run.h"
#include "platform/runtime/runtime.h"
#include "stage_state/stage_state.h"

namespace tarvel::testing {

struct DelayRecord {
  std::uint64_t t_ms;
  std::uint64_t ms;
  std::string scene;
};

struct EventRecord {
  std::uint64_t t_ms;
  std::string event;
  std::string arg;
  std::string scene;
};

// Collects what the run reports. Clear() starts a new count (for "this routine makes N frames").
class Recorder : public RunObserver {
 public:
  void OnEvent(std::uint64_t t_ms, std::string_view event, std::string_view arg,
               std::string_view scene) override;
  void OnScreenSpan(std::uint64_t begin_ms, std::uint64_t end_ms, std::string_view scene) override;

  void Clear();
  std::size_t delay_count() const { return delays.size(); }
  std::uint64_t delay_total_ms() const;
  // The length of every delay from index `from` on, in order.
  std::vector<std::uint64_t> delay_ms(std::size_t from = 0) const;
  // The events of one name, in order.
  std::vector<EventRecord> events_named(std::string_view event) const;

  std::vector<DelayRecord> delays;
  std::vector<EventRecord> events;
};

class HeadlessTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // What StartGraphics does, without the music: register the driver and font, open the screen.
  void OpenGraphics();
  // Runs body; returns the Halt code if it halts, -1 if it returns normally.
  int RunUntilHalt(const std::function<void()>& body);
  // Everything written to the text screen so far (flushes the console: call once, at the end).
  std::string ConsoleOutput();
  // Colour index of a pixel.
  static int Pixel(int x, int y) { return GetPixel(x, y); }

  tarvel::Run& run() { return *run_; }
  Recorder& recorder() { return *recorder_; }
  // The built-in music player of the run.
  ResidentPlayer& player() { return *player_; }

 private:
  std::unique_ptr<tarvel::Run> run_;
  Recorder* recorder_ = nullptr;
  ResidentPlayer* player_ = nullptr;
  std::FILE* console_file_ = nullptr;
};

// Writes the screen as <TARVEL_TEST_PNG_DIR>/<name>.png, for looking at while developing a test;
// does nothing when the variable is unset or empty.
void WriteDebugPng(std::string_view name);

// Path of the built show binary, for tests that run the whole program.
std::string ShowBinary();

// Path of the default tune the build puts beside the show binary.
std::string DefaultTune();

// The whole content of a file; empty when it can't be read.
std::string Slurp(const std::string& path);

// Sets (value) or unsets (null) a variable of the environment, and restores it when it goes.
class Env {
 public:
  Env(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old, had_ = true;
    if (value != nullptr) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~Env() {
    if (had_) {
      setenv(name_, old_.c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::string old_;
  bool had_ = false;
};

// A fresh folder under /tmp, removed with everything in it at the end.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Makes a folder the current directory for as long as it lives.
class InDirectory {
 public:
  explicit InDirectory(const std::string& dir);
  ~InDirectory();
  InDirectory(const InDirectory&) = delete;
  InDirectory& operator=(const InDirectory&) = delete;

 private:
  std::string old_;
};

}  // namespace tarvel::testing
