// The trace: one tab-separated line per event of the run (t_ms, event, arg, scene, hash).
#pragma once

#include <memory>
#include <string>

#include "platform/runtime/run.h"
#include "record/output_file.h"

namespace tarvel {

class TraceWriter : public RunObserver {
 public:
  // Writes into file, from the line of column names on, and puts it in place when the run
  // finishes; path names the trace in messages.
  TraceWriter(std::string path, std::unique_ptr<OutputFile> file);
  // Before the run finished: the trace is not put in place.
  ~TraceWriter() override = default;

  void OnEvent(std::uint64_t t_ms, std::string_view event, std::string_view arg,
               std::string_view scene) override;
  void OnScreenSpan(std::uint64_t begin_ms, std::uint64_t end_ms, std::string_view scene) override;
  void OnFinish() override;

  // True once writing failed: tracing stopped, the reason was reported (one line) and nothing
  // was left of the trace. Not when a signal that ends the show cut it short.
  bool failed() const { return failed_; }

 private:
  void Line(std::uint64_t t, std::string_view event, std::string_view arg, std::string_view scene,
            std::string_view hash);
  void Fail(const std::string& why);

  std::string path_;
  std::unique_ptr<OutputFile> file_;  // null once finished or failed
  std::string line_;
  bool failed_ = false;
};

// Null and the reason when the file can't be created.
std::unique_ptr<TraceWriter> OpenTraceWriter(const std::string& path, std::string& why);
// Null when the file can't be created.
std::unique_ptr<RunObserver> MakeTraceWriter(const std::string& path);

}  // namespace tarvel
