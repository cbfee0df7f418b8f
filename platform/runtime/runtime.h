// Runtime services the scenes call: pauses, the keyboard, the text screen, running a program,
// random numbers, heap blocks and the exit code. They act on the current Run (run.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tarvel {

// Waits ms milliseconds of show time. The screen as it stands now is what shows during the wait.
void Delay(std::uint16_t ms);

// True while a key code waits; never waits itself.
bool KeyPressed();
// Removes and returns the next key code; an extended key gives 0 first, then its scan code.
std::uint8_t ReadKey();

// Text screen, 80 columns by 25 rows, counted from 1. A position off the screen is ignored.
void GotoXY(int col, int row);
void Write(std::string_view text);
void WriteLn(std::string_view text = {});

// Runs a program file from the current directory (no search path, no shell), the command line
// split into arguments on spaces, and waits for it. Returns 0, or a non-zero failure code; it
// never prints anything.
int Exec(std::string_view program, std::string_view cmdline);

// 0 .. n-1 from the never-seeded generator: seed := seed * 134775813 + 1, result (seed * n) >> 32.
std::uint16_t Random(std::uint16_t n);

// A heap block of that many bytes, never released during the run.
void* GetMem(std::size_t size);

// Ends the show with that exit code. Thrown as HaltRequest so that main (or a test) can catch it.
struct HaltRequest {
  int code;
};
[[noreturn]] void Halt(int code);

}  // namespace tarvel
