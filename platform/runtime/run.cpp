// The run: show time, keys, heap, observers; the current-run registry.
#include "platform/runtime/run.h"

#include <algorithm>
#include <atomic>

#include "platform/graphics/graphics.h"
#include "platform/runtime/printable.h"
#include "platform/runtime/runtime.h"

namespace tarvel {
namespace {

Run* g_current = nullptr;
// Lock-free, so a signal handler may set it.
std::atomic<int> g_end_requested{0};
static_assert(std::atomic<int>::is_always_lock_free);

// Graphics failures end the show the way the show expects: the message on the text screen, code 1.
void ReportGraphicsFailure(std::string_view message) {
  if (g_current != nullptr) {
    g_current->WriteText(message, true);
  } else {
    std::fprintf(stderr, "%.*s\n", static_cast<int>(message.size()), message.data());
  }
  Halt(1);
}

}  // namespace

// The graphics screen as the run sees it: the machine's, with the opening and closing reported to
// the observers, and the text screen cleared when graphics closes.
class Run::Screen : public ScreenHooks {
 public:
  explicit Screen(Run& run) : run_(run) {}
  bool OpenScreen() override {
    const bool ok = run_.machine_->OpenScreen();
    run_.Event("initgraph", ok ? "-" : "failed");
    return ok;
  }
  void CloseScreen() override {
    if (!run_.replaying_) {
      for (auto& o : run_.observers_) o->OnCloseGraph();
    }
    run_.Event("closegraph", "-");
    run_.machine_->CloseScreen();
    run_.console_.Clear();
  }

 private:
  Run& run_;
};

Run::Run(std::unique_ptr<Machine> machine, Console console)
    : machine_(std::move(machine)), screen_(std::make_unique<Screen>(*this)), console_(console) {
  g_current = this;
  SetScreenHooks(screen_.get());
  SetGraphicsFailureHandler(ReportGraphicsFailure);
}

Run::~Run() {
  Finish();
  SetScreenHooks(nullptr);
  SetGraphicsFailureHandler(nullptr);
  if (g_current == this) g_current = nullptr;
  g_end_requested.store(0);
}

void RequestEnd(int code) {
  int none = 0;
  g_end_requested.compare_exchange_strong(none, code);
}

int EndRequested() {
  return g_end_requested.load();
}

void Run::HaltIfEndRequested() {
  if (const int code = EndRequested(); code != 0) Halt(code);
}

void Run::AddBuiltinProgram(std::string name, std::unique_ptr<BuiltinProgram> program) {
  builtins_[std::move(name)] = std::move(program);
}

int Run::ExecProgram(std::string_view program, std::string_view cmdline) {
  if (replaying_) {
    // Nothing runs before the target: a built-in program notes what it was asked.
    auto it = builtins_.find(program);
    if (it == builtins_.end()) return kProgramNotFound;
    it->second->Replayed(cmdline, show_time_);
    return 0;
  }
  const int code = runner_ != nullptr ? runner_(program, cmdline) : kProgramNotFound;
  // No such program here, or none that runs natively: a built-in program answers for its name.
  if (code == kProgramNotFound || code == kProgramNotRunnable) {
    if (auto it = builtins_.find(program); it != builtins_.end())
      return it->second->Command(cmdline, show_time_);
  }
  return code;
}

Run& CurrentRun() {
  return *g_current;
}
bool HasCurrentRun() {
  return g_current != nullptr;
}

void Run::AddObserver(std::unique_ptr<RunObserver> observer) {
  observers_.push_back(std::move(observer));
}

void Run::ScheduleKey(std::uint64_t t_ms, KeyStroke key) {
  Hold(t_ms, key, false);
  PumpKeys();
}

void Run::ReplayTo(std::uint64_t t_ms) {
  if (t_ms == 0) return;
  replaying_ = true;
  replay_to_ = t_ms;
}

void Run::Restart(std::uint64_t t_ms) {
  if (end_ms_ != 0) t_ms = std::min(t_ms, end_ms_ - 1);
  // Where the viewer left, and for where: the lines after it are the run from there.
  Event("seek", std::to_string(t_ms));
  for (auto& o : observers_) o->OnSeek(t_ms);
  show_time_ = 0;
  scene_ = "RunShow";
  std::erase_if(scheduled_, [](const Scheduled& s) { return s.typed; });
  next_scheduled_ = 0;
  queue_.clear();
  pending_scan_ = false;
  scan_ = 0;
  heap_.clear();
  heap_used_ = 0;
  random_seed_ = 0;
  console_.Reset();
  replaying_ = true;
  replay_to_ = t_ms;
  if (t_ms == 0) Arrive();
}

void Run::Arrive() {
  replaying_ = false;
  for (auto& [name, program] : builtins_) program->ReplayEnded(show_time_);
  machine_->Jumped(show_time_);
}

void Run::EndClip() {
  clip_ended_ = true;
  throw HaltRequest{0};
}

void Run::Hold(std::uint64_t t_ms, KeyStroke key, bool typed) {
  auto it = std::upper_bound(scheduled_.begin() + static_cast<std::ptrdiff_t>(next_scheduled_),
                             scheduled_.end(), t_ms,
                             [](std::uint64_t t, const Scheduled& s) { return t < s.t_ms; });
  scheduled_.insert(it, Scheduled{t_ms, key, typed});
}

void Run::BeginScene(std::string_view name) {
  scene_ = name;
}

void Run::EndScene(int order, std::string_view state) {
  Event("state", state);
  if (!replaying_) {
    for (auto& o : observers_) o->OnSceneEnd(order, scene_);
  }
  scene_ = "RunShow";
}

void Run::Event(std::string_view event, std::string_view arg) {
  if (replaying_) return;
  for (auto& o : observers_) o->OnEvent(show_time_, event, arg.empty() ? "-" : arg, scene_);
}

void Run::WriteText(std::string_view text, bool newline) {
  // The trace keeps one line per event: the text's line breaks, tabs, other control characters
  // and backslashes are written as escapes.
  std::string arg = Printable(text);
  if (newline) arg += "\\n";
  Event("text", arg);
  if (newline) {
    console_.WriteLn(text);
  } else {
    console_.Write(text);
  }
}

void Run::Finish() {
  if (finished_) return;
  finished_ = true;
  for (auto& [name, program] : builtins_) program->Shutdown();
  machine_->Shutdown();
  for (auto& o : observers_) o->OnFinish();
  // A clip is not an ending of the show: whatever the text screen holds stays unprinted.
  if (!clip_ended_) console_.Flush();
}

void Run::DelayFor(std::uint16_t ms) {
  HaltIfEndRequested();
  std::uint64_t begin = show_time_;
  const std::uint64_t end = begin + ms;
  if (replaying_ && end <= replay_to_) {
    if (end + kReplayedTail > replay_to_) machine_->ReplayedSpan(begin, end);
    show_time_ = end;
    PumpKeys();
    if (end == replay_to_) Arrive();
    HaltIfEndRequested();
    return;
  }
  if (replaying_) {
    // The target falls inside this delay: the rest of it is the first thing reported.
    if (replay_to_ > begin) machine_->ReplayedSpan(begin, replay_to_);
    show_time_ = begin = replay_to_;
    Arrive();
  }
  const std::uint64_t until = end_ms_ != 0 ? std::min(end, end_ms_) : end;
  if (until > begin) {
    for (auto& o : observers_) o->OnScreenSpan(begin, until, scene_);
    machine_->Wait(begin, until);
  }
  show_time_ = until;
  PumpKeys();
  if (end_ms_ != 0 && show_time_ >= end_ms_) EndClip();
  HaltIfEndRequested();
}

void Run::Enqueue(KeyStroke key) {
  if (queue_.size() < kKeyQueueCapacity) queue_.push_back(key);
}

void Run::PumpKeys() {
  // A typed key waits, like a scheduled one, for the show time it arrived at: a machine that
  // hands keys over a little late (once per display refresh) still has each one read by the
  // check it was typed before.
  // During a replay the machine's keys wait there: they belong after the jump.
  if (!replaying_) {
    std::vector<TypedKey> typed;
    machine_->TakeKeys(typed);
    for (const TypedKey& k : typed) Hold(k.t_ms, k.key, true);
  }
  while (next_scheduled_ < scheduled_.size() && scheduled_[next_scheduled_].t_ms <= show_time_) {
    Enqueue(scheduled_[next_scheduled_].key);
    ++next_scheduled_;
  }
}

bool Run::KeyWaiting() {
  HaltIfEndRequested();
  PumpKeys();
  HaltIfEndRequested();
  return pending_scan_ || !queue_.empty();
}

std::uint8_t Run::NextKeyCode() {
  if (pending_scan_) {
    pending_scan_ = false;
    return scan_;
  }
  PumpKeys();
  HaltIfEndRequested();
  if (queue_.empty()) return 0;
  const KeyStroke k = queue_.front();
  queue_.erase(queue_.begin());
  if (k.code == 0) {
    // An extended key: 0 now, its scan code at the next read.
    pending_scan_ = true;
    scan_ = k.scan;
  }
  return k.code;
}

void* Run::Allocate(std::size_t size) {
  if (heap_used_ + size > kHeapLimit) {
    WriteText("Runtime error 203: heap overflow", true);
    Halt(203);
  }
  Event("getmem", std::to_string(size));
  heap_.push_back(std::make_unique<std::uint8_t[]>(size));
  heap_used_ += size;
  return heap_.back().get();
}

}  // namespace tarvel
