// The transitions of one measure over time: a state machine of extremes. A transition is a swing
// of at least the rule's size away from the last extreme, in the direction opposite to the
// swing before it; it goes on for as long as the measure keeps going that way, and it counts
// once, at the first refresh where the rule accepts the two states it joins (the general flash
// asks that the darker be below 0.80, the red flash that one of them be a saturated red). A
// retreat smaller than the swing is no transition, so a gradual change or a small wobble is at
// most one transition however long it takes.
#pragma once

#include <cstdint>

namespace tarvel {

struct SwingRule {
  enum class Kind : std::uint8_t { kGeneral, kRed };
  Kind kind;
  float swing;  // general: a change of at least this; red: of more than this
};

inline constexpr SwingRule kGeneralSwing{SwingRule::Kind::kGeneral, 0.1F};
inline constexpr SwingRule kRedSwing{SwingRule::Kind::kRed, 20.0F};
// The general flash: the darker state is below this relative luminance.
inline constexpr float kDarkerBelow = 0.80F;

class SwingTracker {
 public:
  // The measure at the next refresh, and whether that state is a saturated red; true when a
  // transition counts at this refresh. Feeding the same value again changes nothing.
  bool Step(float value, bool red, const SwingRule& rule);

 private:
  enum class Mode : std::uint8_t { kStart, kStill, kRising, kFalling };
  bool Swings(float from, float to, const SwingRule& rule) const;
  bool Accepts(const SwingRule& rule) const;
  void Turn(Mode mode, float from, bool from_red, float to, bool to_red);

  Mode mode_ = Mode::kStart;
  bool counted_ = false;
  // Still: the lowest and highest value seen. Rising or falling: where the transition began
  // and its extreme so far.
  float from_ = 0, to_ = 0;
  bool from_red_ = false, to_red_ = false;
};

}  // namespace tarvel
