// Runtime services over the current run.
#include "platform/runtime/runtime.h"

#include "platform/runtime/run.h"

namespace tarvel {

void Delay(std::uint16_t ms) {
  CurrentRun().DelayFor(ms);
}

bool KeyPressed() {
  return CurrentRun().KeyWaiting();
}

std::uint8_t ReadKey() {
  return CurrentRun().NextKeyCode();
}

void GotoXY(int col, int row) {
  CurrentRun().console().GotoXY(col, row);
}

void Write(std::string_view text) {
  CurrentRun().WriteText(text, false);
}

void WriteLn(std::string_view text) {
  CurrentRun().WriteText(text, true);
}

int Exec(std::string_view program, std::string_view cmdline) {
  std::string arg(program);
  // Joined without a separator, so any space between them must come from the caller.
  arg += cmdline;
  CurrentRun().Event("exec", arg);
  return CurrentRun().ExecProgram(program, cmdline);
}

std::uint16_t Random(std::uint16_t n) {
  std::uint32_t& seed = CurrentRun().random_seed();
  // Wraps modulo 2^32. From seed 0 the first call returns 0; with n = 100 the second leaves
  // 134775814 and returns 3.
  seed = seed * 134775813u + 1u;
  // Widened first, or the product would lose its high half; n = 0 gives 0.
  return static_cast<std::uint16_t>((std::uint64_t{seed} * n) >> 32);
}

void* GetMem(std::size_t size) {
  return CurrentRun().Allocate(size);
}

void Halt(int code) {
  // Without a run nobody is told, but the exception is still thrown.
  if (HasCurrentRun()) CurrentRun().Event("halt", std::to_string(code));
  throw HaltRequest{code};
}

}  // namespace tarvel
