// The seek that a machine's controls ask for. A machine calls SeekTo from inside its Wait (or
// its TakeKeys): the show's stack unwinds to the program's loop (app/play_show.h), which starts
// the run again and plays the show on the virtual clock up to the target, exactly (nothing is
// recorded and no program file runs on the way); the machine is then told Machine::Jumped(target)
// and the next Wait begins there. A trace records a seek event with the target, then the run
// from there.
//
// For the controls: the show time now is what the machine's clock says (Pacer::ShowTimeAt); the
// targets of relative controls come from SeekTarget, chapters from player/chapters.h over the
// table the program hands the machine (show/scene_table.h: ShowChapters, kShowLengthMs).
#pragma once

#include <cstdint>

namespace tarvel {

// Goes to show time target_ms, before or after now; never returns. A target at or past the end
// of a clip (--end) is taken as its last millisecond.
[[noreturn]] void SeekTo(std::uint64_t target_ms);

// now_ms moved by delta_ms, within the show: 0 to show_length_ms - 1.
std::uint64_t SeekTarget(std::uint64_t now_ms, std::int64_t delta_ms, std::uint64_t show_length_ms);

}  // namespace tarvel
