// StageState: the shared record and its trace description.
#include "stage_state/stage_state.h"

#include <sstream>

namespace tarvel {
namespace {
StageState g_stage;
}

StageState& Stage() {
  return g_stage;
}
void ResetStage() {
  g_stage = StageState{};
}

std::string DescribeStage(const StageState& s) {
  std::ostringstream o;
  // The 8-bit fields go through int because a stream prints a uint8_t as a character: LegA = 10
  // would come out as a line break, not as "10".
  o << "ManX=" << s.ManX << " ManY=" << s.ManY << " PropX=" << s.PropX << " PropY=" << s.PropY
    << " LegA=" << int{s.LegA} << " LegB=" << int{s.LegB} << " Step=" << int{s.Step}
    << " Size=" << int{s.Size} << " Aux=" << s.Aux;
  return o.str();
}

}  // namespace tarvel
