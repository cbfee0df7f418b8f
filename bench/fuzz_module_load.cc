// libFuzzer target for the module-loading path: arbitrary bytes go through the decoder and the
// player's own completeness check, and whatever loads is rendered for a moment. Built and run by
// bench/fuzz_module.sh (not part of the CMake build).
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "music/module_player.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string why;
  auto module = tarvel::ModulePlayer::Load(std::span<const std::uint8_t>(data, size), why);
  if (module) {
    float frames[2 * 256];
    module->Render(frames, 256);
  } else if (why.empty()) {
    __builtin_trap();  // a refusal always carries its reason
  }
  return 0;
}
