// StageState: the one record of animation state that every scene shares for the whole run.
// Field widths are kept as the show has them: signed 16-bit coordinates, unsigned 8-bit counters
// and leg fields (zero-extended when added to coordinates).
#pragma once

#include <cstdint>
#include <string>

namespace tarvel {

struct StageState {
  std::int16_t ManX = 0;
  std::int16_t ManY = 0;
  std::int16_t PropX = 0;
  std::int16_t PropY = 0;
  std::uint8_t LegA = 0;
  std::uint8_t LegB = 0;
  std::uint8_t Step = 0;
  std::uint8_t Size = 0;
  void* SavedImage = nullptr;
  std::int16_t Aux = 0;
  std::uint8_t LastKey = 0;
};

// The run's record. All fields zero at start-up.
StageState& Stage();
// Back to all zeros (a fresh run, or a test).
void ResetStage();

// "ManX=… ManY=… PropX=… PropY=… LegA=… LegB=… Step=… Size=… Aux=…" for the trace.
std::string DescribeStage(const StageState& s);

}  // namespace tarvel
