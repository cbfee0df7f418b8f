// The two-half cycle that every 15-frame movement of the figure shares (walks, climbs, the cart
// push and the ramp climb): LegB swings out in the first half, LegA swings back in the second.
#pragma once

namespace tarvel {

// Which first half a cycle runs.
enum class FirstHalf { kLegRule, kKeepLegA };

// First half: LegB from 10 to 18, 9 frames; second half: LegA from 5 to 10 with LegB counting
// down, 6 frames. Each frame: move(), then the leg change, then frame().
void RunCycle(void (*move)(), FirstHalf first_half, void (*frame)());

}  // namespace tarvel
