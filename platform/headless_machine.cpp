// The headless machine: no window, no audio device; the virtual clock advances at once.
#include "platform/machine.h"

namespace tarvel {
namespace {

class HeadlessMachine : public Machine {
 public:
  bool OpenScreen() override { return true; }
  void CloseScreen() override {}
  void Wait(std::uint64_t, std::uint64_t) override {}
  void TakeKeys(std::vector<KeyStroke>&) override {}
};

}  // namespace

std::unique_ptr<Machine> MakeHeadlessMachine() {
  return std::make_unique<HeadlessMachine>();
}

}  // namespace tarvel
