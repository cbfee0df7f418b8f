// The headless machine: no window, no audio device; show time runs on a virtual clock that
// advances at once.
#pragma once

#include <memory>

#include "platform/runtime/machine.h"

namespace tarvel {

std::unique_ptr<Machine> MakeHeadlessMachine();

}  // namespace tarvel
