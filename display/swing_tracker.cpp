// The state machine of extremes.
#include "display/swing_tracker.h"

#include <algorithm>

namespace tarvel {

bool SwingTracker::Swings(float from, float to, const SwingRule& rule) const {
  const float d = to > from ? to - from : from - to;
  return rule.kind == SwingRule::Kind::kGeneral ? d >= rule.swing : d > rule.swing;
}

bool SwingTracker::Accepts(const SwingRule& rule) const {
  if (rule.kind == SwingRule::Kind::kGeneral) return std::min(from_, to_) < kDarkerBelow;
  return from_red_ || to_red_;
}

// The arguments are copies, so Step may pass from_ and to_ although they are overwritten here.
void SwingTracker::Turn(Mode mode, float from, bool from_red, float to, bool to_red) {
  mode_ = mode;
  from_ = from;
  from_red_ = from_red;
  to_ = to;
  to_red_ = to_red;
  counted_ = false;
}

bool SwingTracker::Step(float value, bool red, const SwingRule& rule) {
  switch (mode_) {
    case Mode::kStart:
      // The first value is both lowest and highest, so there is no swing yet.
      Turn(Mode::kStill, value, red, value, red);
      return false;
    case Mode::kStill:
      if (value > from_ && Swings(from_, value, rule)) {
        Turn(Mode::kRising, from_, from_red_, value, red);
      } else if (value < to_ && Swings(to_, value, rule)) {
        Turn(Mode::kFalling, to_, to_red_, value, red);
      } else {
        // Slow drift adds up: under the general rule 0.50, 0.56, 0.62 turns to rising at the
        // third, 0.12 above the kept low.
        if (value < from_) from_ = value, from_red_ = red;
        if (value > to_) to_ = value, to_red_ = red;
        return false;
      }
      break;
    case Mode::kRising:
      if (value > to_) {
        to_ = value, to_red_ = red;
      } else if (Swings(to_, value, rule)) {
        // The peak becomes the fall's start: after a rise to 0.50, 0.45 changes nothing, but 0.38
        // turns.
        Turn(Mode::kFalling, to_, to_red_, value, red);
      }
      break;
    case Mode::kFalling:
      if (value < to_) {
        to_ = value, to_red_ = red;
      } else if (Swings(to_, value, rule)) {
        Turn(Mode::kRising, to_, to_red_, value, red);
      }
      break;
  }
  // A transition refused at its turn may count later, as its extreme moves: falling from 0.95,
  // 0.84 does not count, 0.78 does.
  if (counted_ || !Accepts(rule)) return false;
  counted_ = true;
  return true;
}

}  // namespace tarvel
