// The headless machine: every wait returns at once.
#include "machines/headless/headless_machine.h"

namespace tarvel {
namespace {

class HeadlessMachine : public Machine {
 public:
  bool OpenScreen() override { return true; }
  void CloseScreen() override {}
  void Wait(std::uint64_t, std::uint64_t) override {}
  void TakeKeys(std::vector<TypedKey>&) override {}
};

}  // namespace

std::unique_ptr<Machine> MakeHeadlessMachine() {
  return std::make_unique<HeadlessMachine>();
}

}  // namespace tarvel
