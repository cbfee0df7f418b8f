// The trace writer: every event of the run as it happens, each delay with the screen's hash.
#include "record/trace_writer.h"

#include <charconv>
#include <cstdio>

#include "platform/runtime/printable.h"
#include "record/frame_hash.h"

namespace tarvel {

TraceWriter::TraceWriter(std::string path, std::unique_ptr<OutputFile> file)
    : path_(std::move(path)), file_(std::move(file)) {
  if (!file_->Write("t_ms\tevent\targ\tscene\thash\n")) Fail(file_->error());
}

void TraceWriter::OnEvent(std::uint64_t t_ms, std::string_view event, std::string_view arg,
                          std::string_view scene) {
  Line(t_ms, event, arg, scene, "-");
}

void TraceWriter::OnScreenSpan(std::uint64_t begin_ms, std::uint64_t end_ms,
                               std::string_view scene) {
  if (!file_) return;
  const std::string ms = std::to_string(end_ms - begin_ms);
  Line(begin_ms, "delay", ms, scene, ScreenHashHex());
}

void TraceWriter::OnFinish() {
  if (!file_) return;
  std::string why;
  if (!file_->Commit(why)) return Fail(why);
  file_.reset();
}

void TraceWriter::Line(std::uint64_t t, std::string_view event, std::string_view arg,
                       std::string_view scene, std::string_view hash) {
  if (!file_) return;
  char ms[24];
  const auto end = std::to_chars(ms, ms + sizeof ms, t).ptr;
  line_.assign(ms, end);
  for (std::string_view field : {event, arg, scene, hash}) {
    line_ += '\t';
    line_ += field;
  }
  line_ += '\n';
  if (!file_->Write(line_)) Fail(file_->error());
}

void TraceWriter::Fail(const std::string& why) {
  file_.reset();  // removes what was written
  // Cut short by a signal that ends the show (a FIFO nobody reads): lost, and said so, but
  // the ending is the signal's.
  failed_ = failed_ || EndRequested() == 0;
  std::fprintf(stderr, "tarvel: trace %s failed: %s\n", Printable(path_).c_str(), why.c_str());
  std::fflush(stderr);
}

std::unique_ptr<TraceWriter> OpenTraceWriter(const std::string& path, std::string& why) {
  auto file = OutputFile::Create(path, why);
  if (!file) return nullptr;
  return std::make_unique<TraceWriter>(path, std::move(file));
}

std::unique_ptr<RunObserver> MakeTraceWriter(const std::string& path) {
  std::string why;
  return OpenTraceWriter(path, why);
}

}  // namespace tarvel
