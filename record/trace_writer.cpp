// The trace writer: every event of the run as it happens, each delay with the screen's hash.
#include "record/trace_writer.h"

#include <cstdio>

#include "record/frame_hash.h"

namespace tarvel {
namespace {

class TraceWriter : public RunObserver {
 public:
  explicit TraceWriter(std::FILE* f) : f_(f) {
    std::setvbuf(f_, nullptr, _IOFBF, 1 << 16);
    std::fputs("t_ms\tevent\targ\tscene\thash\n", f_);
  }
  ~TraceWriter() override { OnFinish(); }

  void OnEvent(std::uint64_t t_ms, std::string_view event, std::string_view arg,
               std::string_view scene) override {
    Line(t_ms, event, arg, scene, "-");
  }
  void OnScreenSpan(std::uint64_t begin_ms, std::uint64_t end_ms, std::string_view scene) override {
    const std::string ms = std::to_string(end_ms - begin_ms);
    Line(begin_ms, "delay", ms, scene, ScreenHashHex());
  }
  void OnFinish() override {
    if (f_ != nullptr) {
      std::fclose(f_);
      f_ = nullptr;
    }
  }

 private:
  void Line(std::uint64_t t, std::string_view event, std::string_view arg, std::string_view scene,
            std::string_view hash) {
    if (f_ == nullptr) return;
    std::fprintf(f_, "%llu\t%.*s\t%.*s\t%.*s\t%.*s\n", static_cast<unsigned long long>(t),
                 static_cast<int>(event.size()), event.data(), static_cast<int>(arg.size()),
                 arg.data(), static_cast<int>(scene.size()), scene.data(),
                 static_cast<int>(hash.size()), hash.data());
  }
  std::FILE* f_;
};

}  // namespace

std::unique_ptr<RunObserver> MakeTraceWriter(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "w");
  if (f == nullptr) return nullptr;
  return std::make_unique<TraceWriter>(f);
}

}  // namespace tarvel
